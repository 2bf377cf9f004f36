#pragma once
// The library's database access: a Firebird connection and a query with named
// parameters, on the Firebird 3 OO API. Every statement runs in its own transaction,
// committed as soon as it has run (automatic commit); a result set is read whole.
#include "Exceptions.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QStringList>
#include <QTime>
#include <QVariant>

#include <memory>
#include <vector>

class QIODevice;
namespace Firebird { class IAttachment; class IStatement; }

// Data types of parameters and fields.
enum TFieldType {
    ftUnknown, ftString, ftWideString, ftFixedChar, ftSmallint, ftInteger, ftLargeint, ftBoolean,
    ftFloat, ftCurrency, ftBCD, ftDate, ftTime, ftDateTime, ftTimeStamp, ftBlob, ftMemo, ftBytes,
};

// A failure reported by the database; the message is the server's text.
class EFDDBEngineException : public EDatabaseError {
public:
    EFDDBEngineException(QString message, long errorCode)
        : EDatabaseError(std::move(message)), FErrorCode(errorCode) {}
    // The first error code of the server's status (isc_... number), 0 when none.
    long ErrorCode() const { return FErrorCode; }

private:
    long FErrorCode;
};

class TFDQuery;

// One connection to a Firebird database. Params holds "Name=Value" lines: Database,
// User_Name, Password, Server, Port, CharacterSet (default UTF8), RoleName.
// A Database (or Server) with a host ("host:path", "host/port:path") connects over
// TCP; a plain file path opens the file through the embedded engine.
class TFDConnection {
public:
    TFDConnection();
    ~TFDConnection();
    TFDConnection(const TFDConnection&) = delete;
    TFDConnection& operator=(const TFDConnection&) = delete;

    QStringList& Params() { return FParams; }
    const QStringList& Params() const { return FParams; }
    QString DriverName() const { return FDriverName; }
    void set_DriverName(const QString& v) { FDriverName = v; }
    QString ConnectionName() const { return FConnectionName; }
    void set_ConnectionName(const QString& v) { FConnectionName = v; }
    bool LoginPrompt() const { return FLoginPrompt; }
    void set_LoginPrompt(bool v) { FLoginPrompt = v; }

    // Attaches; a failure raises EFDDBEngineException with the server's message.
    void Open();
    void Close();
    bool Connected() const;

    // The attach string that Open uses (server and database combined).
    static QString AttachString(const QString& pServer, const QString& pPort, const QString& pDatabase);

    // The client library's attachment while connected (for code that needs the raw API).
    Firebird::IAttachment* Attachment() const;

    struct Impl;
    Impl& impl() { return *FImpl; }

private:
    QString Param(const QString& name) const;

    QStringList FParams;
    QString FDriverName;
    QString FConnectionName;
    bool FLoginPrompt = false;
    std::unique_ptr<Impl> FImpl;
};

// A named parameter of a query. Setting a value sets the data type; Clear keeps it
// (or sets the given one) and makes the value NULL.
class TFDParam {
public:
    explicit TFDParam(QString name) : FName(std::move(name)) {}

    QString Name() const { return FName; }
    TFieldType DataType() const { return FDataType; }
    void set_DataType(TFieldType t) { FDataType = t; }
    bool IsNull() const { return FNull; }
    QVariant Value() const { return FNull ? QVariant() : FValue; }

    void Clear() { FNull = true; FValue = QVariant(); }
    // Takes the data type and value of another parameter.
    void AssignValue(const TFDParam& o) { FDataType = o.FDataType; FValue = o.FValue; FNull = o.FNull; }
    void Clear(TFieldType t) { FDataType = t; Clear(); }

    void set_AsInteger(int v) { assign(ftInteger, v); }
    void set_AsSmallInt(int v) { assign(ftSmallint, v); }
    void set_AsLargeInt(qint64 v) { assign(ftLargeint, v); }
    void set_AsString(const QString& v) { assign(ftString, v); }
    void set_AsWideString(const QString& v) { assign(ftWideString, v); }
    void set_AsFloat(double v) { assign(ftFloat, v); }
    void set_AsCurrency(double v) { assign(ftCurrency, v); }
    void set_AsBoolean(bool v) { assign(ftBoolean, v); }
    void set_AsDate(const QDate& v) { assign(ftDate, v); }
    void set_AsTime(const QTime& v) { assign(ftTime, v); }
    void set_AsDateTime(const QDateTime& v) { assign(ftDateTime, v); }
    void set_AsBlob(const QByteArray& v) { assign(ftBlob, v); }
    // Reads the stream from its current position to its end.
    void LoadFromStream(QIODevice& pStream, TFieldType pType = ftBlob);
    // A value of the matching type (int, qint64, double, bool, QString, QDate, QTime,
    // QDateTime, QByteArray); an invalid QVariant makes it NULL.
    void set_Value(const QVariant& v);

    int AsInteger() const;
    QString AsString() const;
    double AsFloat() const;
    bool AsBoolean() const;
    QDate AsDate() const;
    QDateTime AsDateTime() const;

private:
    // A null date, time or timestamp (QDate() and the like) is NULL of that type.
    void assign(TFieldType t, QVariant v);

    QString FName;
    TFieldType FDataType = ftUnknown;
    QVariant FValue;
    bool FNull = true;
};

// A column of the current row of an open query.
class TField {
public:
    TField(const TFDQuery& q, int index, QString name, TFieldType type)
        : FQuery(q), FIndex(index), FName(std::move(name)), FDataType(type) {}

    QString FieldName() const { return FName; }
    TFieldType DataType() const { return FDataType; }
    int Index() const { return FIndex; }

    bool IsNull() const;
    QVariant Value() const;   // invalid when NULL
    int AsInteger() const;
    qint64 AsLargeInt() const;
    QString AsString() const;   // CHAR values come without their trailing blanks
    double AsFloat() const;
    double AsCurrency() const { return AsFloat(); }
    bool AsBoolean() const;
    QDate AsDate() const;
    QTime AsTime() const;
    QDateTime AsDateTime() const;
    QByteArray AsBytes() const;
    // Writes the value's bytes (a BLOB's contents) to the stream.
    void SaveToStream(QIODevice& pStream) const;

private:
    const TFDQuery& FQuery;
    int FIndex;
    QString FName;
    TFieldType FDataType;
};

// The statement text: lines appended one by one.
class TSQLLines {
public:
    void Add(const QString& line) { FLines.append(line); ++FVersion; }
    void Clear() { FLines.clear(); ++FVersion; }
    int Count() const { return static_cast<int>(FLines.size()); }
    QString Strings(int i) const { return FLines.at(i); }
    void set_Strings(int i, const QString& v) { FLines[i] = v; ++FVersion; }
    const QStringList& Lines() const { return FLines; }
    // Each line ended by CR LF.
    QString Text() const;
    void set_Text(const QString& text);
    unsigned Version() const { return FVersion; }

private:
    QStringList FLines;
    unsigned FVersion = 0;
};

// A statement with named parameters (":NAME"), run on a connection.
class TFDQuery {
public:
    explicit TFDQuery(TFDConnection* pConnection = nullptr);
    ~TFDQuery();
    TFDQuery(const TFDQuery&) = delete;
    TFDQuery& operator=(const TFDQuery&) = delete;

    TFDConnection* Connection() const { return FConnection; }
    void set_Connection(TFDConnection* c);

    TSQLLines& SQL() { return FSQL; }
    const TSQLLines& SQL() const { return FSQL; }

    // Parameters in the order of their first use in the statement. A new statement
    // text keeps the values of parameters whose names it still uses.
    int ParamCount();
    TFDParam& Params(int i);
    TFDParam& ParamByName(const QString& name);   // raises when absent
    TFDParam* FindParam(const QString& name);

    // Runs a statement that returns rows (SELECT, or INSERT/UPDATE ... RETURNING).
    void Open();
    // Runs a statement without reading rows.
    void ExecSQL();
    void Close();
    bool Active() const { return FActive; }
    // Rows written by the last ExecSQL/Open of a write statement.
    qint64 RowsAffected() const;

    int RecordCount() const { return static_cast<int>(FRows.size()); }
    bool IsEmpty() const { return FRows.empty(); }
    bool Eof() const { return FRow >= FRows.size(); }
    void First() { FRow = 0; }
    void Next() { if (FRow < FRows.size()) ++FRow; }

    int FieldCount() const { return static_cast<int>(FFields.size()); }
    TField& Fields(int i);
    TField& FieldByName(const QString& name);   // raises when absent
    TField* FindField(const QString& name);

    // Value of column i of the current row (invalid when NULL or past the end).
    QVariant CurrentValue(int i) const;

    // The statement rewritten with positional markers, and the parameter name of each
    // marker in order (exposed for tests).
    struct Rewritten {
        QByteArray sql;
        QStringList names;
    };
    static Rewritten RewriteNamedParams(const QString& pSQL);

    struct Prepared;

private:
    void syncParams();
    void run(bool wantRows);
    void checkReady();

    TFDConnection* FConnection;
    TSQLLines FSQL;
    unsigned FParsedVersion = ~0u;
    Rewritten FRewritten;
    std::vector<std::unique_ptr<TFDParam>> FParams;
    std::vector<int> FPositions;   // marker -> index in FParams
    std::unique_ptr<Prepared> FPrepared;

    bool FActive = false;
    mutable qint64 FRowsAffected = 0;   // -1: not asked from the server yet
    Firebird::IStatement* FAffectedFrom = nullptr;
    std::vector<std::unique_ptr<TField>> FFields;
    std::vector<std::vector<QVariant>> FRows;
    std::size_t FRow = 0;
};
