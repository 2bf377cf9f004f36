#pragma once
// The program's data resources are Qt resources under ":/rcdata/"; this makes
// the platform layer answer resource look-ups from them.
void RegistrarRecursosPrograma();
