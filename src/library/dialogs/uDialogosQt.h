#pragma once
// Installs every Qt window of the library as its displayer: message box, confirmation,
// input box and busy notice. Called once by a host program with a QApplication.
void InstalarDialogosQt();
