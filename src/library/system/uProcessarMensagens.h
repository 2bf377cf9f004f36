#pragma once
// Lets the application's event loop handle what is pending (repaints, input), when
// there is an application and this is its thread; does nothing otherwise.
void ProcessarMensagensPendentes();
