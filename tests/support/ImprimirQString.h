#pragma once
// GoogleTest prints QString values as their text (in failures of EXPECT_EQ and the like).
#include <QString>
#include <QStringList>

#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
