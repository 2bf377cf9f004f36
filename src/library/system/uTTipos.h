#pragma once
// Enumerations shared by the library's units.

// The kind of a stored screen field.
enum TTipoCampo { ttcBool, ttcString, ttcInteger };

// Which key a load of a satellite row goes by: its own key, the owner's key, or the
// owner's key together with the row's kind.
enum TTipoChave { tcPrimaria, tcExtrangeira, tcComposta };
