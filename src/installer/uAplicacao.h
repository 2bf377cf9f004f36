#pragma once
// The installer's application-wide settings, shared by its entry and the window
// tests: name and version, the Tahoma of the windows, Qt's Portuguese texts.
// Call once the QApplication exists.
void ConfigurarAplicacao();
