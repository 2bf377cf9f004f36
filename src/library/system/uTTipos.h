#pragma once
// Enumerations shared by the library's units.

// The kind of a stored screen field.
enum TTipoCampo { ttcBool, ttcString, ttcInteger };
