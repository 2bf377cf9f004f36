#include "uFDQuery.h"

#include "Platform.h"
#include "SecureWipe.h"

#include <QIODevice>
#include <QRegularExpression>

#include "FbOwnership.h"

#include <cmath>
#include <cstring>

using namespace Firebird;

namespace fb {
IMaster* master() {
    static IMaster* m = fb_get_master_interface();
    return m;
}
} // namespace fb

namespace {

using fb::master;
using fb::Status;

constexpr unsigned kCharsetOctets = 1;
constexpr unsigned kCharsetUtf8 = 4;
const QDate kBaseDate(1858, 11, 17);   // day 0 of ISC_DATE

// Raises the status' text as the driver's error.
[[noreturn]] void raiseStatus(IStatus* st) {
    char buf[2048] = {};
    master()->getUtilInterface()->formatStatus(buf, sizeof buf - 1, st);
    QString text = QString::fromUtf8(buf).trimmed();
    text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    long code = 0;
    const intptr_t* v = st->getErrors();
    if (v && v[0] == isc_arg_gds) code = static_cast<long>(v[1]);
    throw EFDDBEngineException(text, code);
}

template <typename F>
auto guarded(F&& f) -> decltype(f()) {
    try {
        return f();
    } catch (const FbException& e) {
        raiseStatus(e.getStatus());
    }
}

bool isIdentStart(QChar c) { return c.isLetter() || c == QLatin1Char('_'); }
bool isIdentChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$'); }

QString firstWords(const QString& sql, int count) {
    // Leading keywords, skipping blanks and comments.
    QStringList words;
    int i = 0;
    const int n = sql.size();
    while (i < n && words.size() < count) {
        const QChar c = sql[i];
        if (c.isSpace()) { ++i; continue; }
        if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            while (i < n && sql[i] != QLatin1Char('\n')) ++i;
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            const int e = sql.indexOf(QLatin1String("*/"), i + 2);
            i = e < 0 ? n : e + 2;
            continue;
        }
        if (!isIdentChar(c)) break;
        int j = i;
        while (j < n && isIdentChar(sql[j])) ++j;
        words << sql.mid(i, j - i).toUpper();
        i = j;
    }
    return words.join(QLatin1Char(' '));
}

} // namespace

// ---------------------------------------------------------------- statement text

QString TSQLLines::Text() const {
    QString s;
    for (const QString& l : FLines) s += l + QLatin1String("\r\n");
    return s;
}

void TSQLLines::set_Text(const QString& text) {
    FLines = text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    if (!FLines.isEmpty() && FLines.last().isEmpty()) FLines.removeLast();
    ++FVersion;
}

TFDQuery::Rewritten TFDQuery::RewriteNamedParams(const QString& pSQL) {
    Rewritten r;
    const QString head = firstWords(pSQL, 2);
    // DDL takes no parameters and PSQL bodies use ":name" for their own variables.
    if (head.startsWith(QLatin1String("CREATE")) || head.startsWith(QLatin1String("ALTER")) ||
        head.startsWith(QLatin1String("RECREATE")) || head.startsWith(QLatin1String("DROP"))) {
        r.sql = pSQL.toUtf8();
        return r;
    }
    // EXECUTE BLOCK: markers only in the input list, before the body's AS.
    const bool block = head == QLatin1String("EXECUTE BLOCK");
    QString out;
    out.reserve(pSQL.size());
    const int n = pSQL.size();
    int depth = 0;
    int i = 0;
    while (i < n) {
        const QChar c = pSQL[i];
        const QChar next = i + 1 < n ? pSQL[i + 1] : QChar();
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {   // literal or quoted identifier
            int j = i + 1;
            while (j < n) {
                if (pSQL[j] == c) {
                    if (j + 1 < n && pSQL[j + 1] == c) { j += 2; continue; }
                    break;
                }
                ++j;
            }
            j = std::min(j + 1, n);
            out += pSQL.mid(i, j - i);
            i = j;
            continue;
        }
        if ((c == QLatin1Char('q') || c == QLatin1Char('Q')) && next == QLatin1Char('\'') && i + 2 < n &&
            (i == 0 || !isIdentChar(pSQL[i - 1]))) {   // q'{...}' literal
            QChar close = pSQL[i + 2];
            if (close == QLatin1Char('(')) close = QLatin1Char(')');
            else if (close == QLatin1Char('[')) close = QLatin1Char(']');
            else if (close == QLatin1Char('{')) close = QLatin1Char('}');
            else if (close == QLatin1Char('<')) close = QLatin1Char('>');
            int e = pSQL.indexOf(QString(close) + QLatin1Char('\''), i + 3);
            e = e < 0 ? n : e + 2;
            out += pSQL.mid(i, e - i);
            i = e;
            continue;
        }
        if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
            int e = pSQL.indexOf(QLatin1Char('\n'), i);
            e = e < 0 ? n : e;
            out += pSQL.mid(i, e - i);
            i = e;
            continue;
        }
        if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            int e = pSQL.indexOf(QLatin1String("*/"), i + 2);
            e = e < 0 ? n : e + 2;
            out += pSQL.mid(i, e - i);
            i = e;
            continue;
        }
        if (block) {
            if (c == QLatin1Char('(')) ++depth;
            else if (c == QLatin1Char(')')) --depth;
            else if (depth == 0 && (c == QLatin1Char('A') || c == QLatin1Char('a')) &&
                     (next == QLatin1Char('S') || next == QLatin1Char('s')) && (i == 0 || !isIdentChar(pSQL[i - 1])) &&
                     (i + 2 >= n || !isIdentChar(pSQL[i + 2]))) {
                out += pSQL.mid(i);   // the body stays as it is
                break;
            }
        }
        if (c == QLatin1Char(':') && i + 1 < n && isIdentStart(next) && (i == 0 || pSQL[i - 1] != QLatin1Char(':'))) {
            int j = i + 1;
            while (j < n && isIdentChar(pSQL[j])) ++j;
            r.names << pSQL.mid(i + 1, j - i - 1);
            out += QLatin1Char('?');
            i = j;
            continue;
        }
        out += c;
        ++i;
    }
    r.sql = out.toUtf8();
    return r;
}

// ---------------------------------------------------------------- connection

struct TFDConnection::Impl {
    fb::Attachment attachment;
    unsigned generation = 0;   // changes with every attach, invalidating prepared statements

    void detach() {
        if (!attachment) return;
        attachment.abandon();   // a broken link cannot detach: the handle is released anyway
        ++generation;
    }
};

TFDConnection::TFDConnection() : FImpl(std::make_unique<Impl>()) {}
TFDConnection::~TFDConnection() = default;

QString TFDConnection::Param(const QString& name) const {
    for (const QString& line : FParams) {
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq > 0 && line.left(eq).trimmed().compare(name, Qt::CaseInsensitive) == 0) return line.mid(eq + 1);
    }
    return {};
}

namespace {
// True when the text names a host before its path ("host:path", "host/port:path",
// "inet://..."); "C:\..." and "/path" are local files.
bool hasHost(const QString& db) {
    if (db.startsWith(QLatin1String("inet"), Qt::CaseInsensitive) && db.contains(QLatin1String("://"))) return true;
    const int colon = db.indexOf(QLatin1Char(':'));
    if (colon <= 0) return false;
    if (colon == 1 && db[0].isLetter()) return false;   // drive letter
    const QString host = db.left(colon);
    return !host.contains(QLatin1Char('\\')) && !host.startsWith(QLatin1Char('/'));
}
} // namespace

QString TFDConnection::AttachString(const QString& pServer, const QString& pPort, const QString& pDatabase) {
    QString server = pServer.trimmed();
    if (!server.isEmpty() && !pPort.trimmed().isEmpty() && !server.contains(QLatin1Char('/')))
        server += QLatin1Char('/') + pPort.trimmed();
    if (!server.isEmpty() && !hasHost(pDatabase)) return server + QLatin1Char(':') + pDatabase;
    if (hasHost(pDatabase)) return pDatabase;
    // a local file: Windows-form paths are mapped to the host's
    return QString::fromStdString(platform::current().hostPath(pDatabase.toStdString()));
}

void TFDConnection::Open() {
    if (Connected()) return;
    const QString target = AttachString(Param(QStringLiteral("Server")), Param(QStringLiteral("Port")),
                                        Param(QStringLiteral("Database")));
    QString charset = Param(QStringLiteral("CharacterSet"));
    if (charset.isEmpty()) charset = QStringLiteral("UTF8");
    guarded([&] {
        Status st;
        fb::FbDisposed<IXpbBuilder> dpb(master()->getUtilInterface()->getXpbBuilder(&st, IXpbBuilder::DPB, nullptr, 0));
        const QString user = Param(QStringLiteral("User_Name"));
        QByteArray password = Param(QStringLiteral("Password")).toUtf8();
        const QString role = Param(QStringLiteral("RoleName"));
        struct Wipe {
            QByteArray& b;
            ~Wipe() { secureWipe(b); }
        } wipe{password};
        if (!user.isEmpty()) dpb->insertString(&st, isc_dpb_user_name, user.toUtf8().constData());
        if (!password.isEmpty()) dpb->insertString(&st, isc_dpb_password, password.constData());
        if (!role.isEmpty()) dpb->insertString(&st, isc_dpb_sql_role_name, role.toUtf8().constData());
        dpb->insertString(&st, isc_dpb_lc_ctype, charset.toUtf8().constData());
        dpb->insertInt(&st, isc_dpb_sql_dialect, 3);
        dpb->insertTag(&st, isc_dpb_utf8_filename);
        fb::FbRef<IProvider> provider(master()->getDispatcher());
        fb::Attachment att(provider->attachDatabase(&st, target.toUtf8().constData(), dpb->getBufferLength(&st),
                                                    dpb->getBuffer(&st)));
        FImpl->attachment = std::move(att);
        ++FImpl->generation;
    });
}

void TFDConnection::Close() { FImpl->detach(); }

bool TFDConnection::Connected() const { return static_cast<bool>(FImpl->attachment); }

IAttachment* TFDConnection::Attachment() const { return FImpl->attachment.get(); }

// ---------------------------------------------------------------- parameters

void TFDParam::assign(TFieldType t, QVariant v) {
    FDataType = t;
    bool nullValue = false;
    switch (v.typeId()) {
    case QMetaType::QDate: nullValue = !v.toDate().isValid(); break;
    case QMetaType::QTime: nullValue = !v.toTime().isValid(); break;
    case QMetaType::QDateTime: nullValue = !v.toDateTime().isValid(); break;
    default: break;
    }
    if (nullValue) {
        Clear();
        return;
    }
    FValue = std::move(v);
    FNull = false;
}

void TFDParam::LoadFromStream(QIODevice& pStream, TFieldType pType) { assign(pType, pStream.readAll()); }

void TFDParam::set_Value(const QVariant& v) {
    if (!v.isValid() || v.isNull()) {
        Clear();
        return;
    }
    switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::Short: case QMetaType::UShort:
        assign(ftInteger, v.toInt()); break;
    case QMetaType::LongLong: case QMetaType::ULongLong: case QMetaType::Long: case QMetaType::ULong:
        assign(ftLargeint, v.toLongLong()); break;
    case QMetaType::Double: case QMetaType::Float: assign(ftFloat, v.toDouble()); break;
    case QMetaType::Bool: assign(ftBoolean, v.toBool()); break;
    case QMetaType::QDate: assign(ftDate, v.toDate()); break;
    case QMetaType::QTime: assign(ftTime, v.toTime()); break;
    case QMetaType::QDateTime: assign(ftDateTime, v.toDateTime()); break;
    case QMetaType::QByteArray: assign(ftBlob, v.toByteArray()); break;
    default: assign(ftString, v.toString()); break;
    }
}

int TFDParam::AsInteger() const { return FNull ? 0 : FValue.toInt(); }
QString TFDParam::AsString() const { return FNull ? QString() : FValue.toString(); }
double TFDParam::AsFloat() const { return FNull ? 0.0 : FValue.toDouble(); }
bool TFDParam::AsBoolean() const { return !FNull && FValue.toBool(); }
QDate TFDParam::AsDate() const {
    if (FNull) return {};
    return FValue.typeId() == QMetaType::QDateTime ? FValue.toDateTime().date() : FValue.toDate();
}
QDateTime TFDParam::AsDateTime() const {
    if (FNull) return {};
    if (FValue.typeId() == QMetaType::QDate) return FValue.toDate().startOfDay();
    return FValue.toDateTime();
}

// ---------------------------------------------------------------- fields

namespace {

[[noreturn]] void convertError(const QString& value, const char* kind) {
    throw EConvertError(QStringLiteral("'%1' is not a valid %2 value").arg(value, QLatin1String(kind)));
}

QString dateText(const QDate& d) { return d.toString(QStringLiteral("dd/MM/yyyy")); }

QDate parseDate(const QString& s) {
    const QString t = s.trimmed();
    for (const char* f : {"dd/MM/yyyy", "d/M/yyyy", "yyyy-MM-dd", "dd.MM.yyyy"}) {
        const QDate d = QDate::fromString(t.left(10), QLatin1String(f));
        if (d.isValid()) return d;
    }
    return {};
}

} // namespace

QVariant TFDQuery::CurrentValue(int i) const {
    if (FRow >= FRows.size()) return {};
    return FRows[FRow][static_cast<std::size_t>(i)];
}

bool TField::IsNull() const { return !FQuery.CurrentValue(FIndex).isValid(); }
QVariant TField::Value() const { return FQuery.CurrentValue(FIndex); }

qint64 TField::AsLargeInt() const {
    const QVariant v = Value();
    if (!v.isValid()) return 0;
    switch (v.typeId()) {
    case QMetaType::Double: return std::llround(v.toDouble());
    case QMetaType::Bool: return v.toBool() ? 1 : 0;
    case QMetaType::QString: {
        bool ok = false;
        const qint64 r = v.toString().trimmed().toLongLong(&ok);
        if (!ok) convertError(v.toString(), "integer");
        return r;
    }
    default: return v.toLongLong();
    }
}

int TField::AsInteger() const { return static_cast<int>(AsLargeInt()); }

QString TField::AsString() const {
    const QVariant v = Value();
    if (!v.isValid()) return {};
    switch (v.typeId()) {
    case QMetaType::Double: return QString::number(v.toDouble(), 'g', 15);
    case QMetaType::Bool: return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QDate: return dateText(v.toDate());
    case QMetaType::QTime: return v.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        QString s = dateText(dt.date());
        if (dt.time() != QTime(0, 0)) s += QLatin1Char(' ') + dt.time().toString(QStringLiteral("HH:mm:ss"));
        return s;
    }
    case QMetaType::QByteArray: return QString::fromUtf8(v.toByteArray());
    default: return v.toString();
    }
}

double TField::AsFloat() const {
    const QVariant v = Value();
    if (!v.isValid()) return 0.0;
    if (v.typeId() == QMetaType::QString) {
        bool ok = false;
        QString s = v.toString().trimmed();
        s.replace(QLatin1Char(','), QLatin1Char('.'));
        const double r = s.toDouble(&ok);
        if (!ok) convertError(v.toString(), "floating point");
        return r;
    }
    if (v.typeId() == QMetaType::Bool) return v.toBool() ? 1.0 : 0.0;
    return v.toDouble();
}

bool TField::AsBoolean() const {
    const QVariant v = Value();
    if (!v.isValid()) return false;
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed().toUpper();
        if (s.isEmpty()) return false;
        return QStringLiteral("TYVS1").contains(s[0]);
    }
    if (v.typeId() == QMetaType::Double) return v.toDouble() != 0.0;
    return v.toLongLong() != 0 || v.toBool();
}

QDate TField::AsDate() const {
    const QVariant v = Value();
    if (!v.isValid()) return {};
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime().date();
    if (v.typeId() == QMetaType::QDate) return v.toDate();
    if (v.typeId() == QMetaType::QString) {
        const QDate d = parseDate(v.toString());
        if (!d.isValid()) convertError(v.toString(), "date");
        return d;
    }
    convertError(AsString(), "date");
}

QTime TField::AsTime() const {
    const QVariant v = Value();
    if (!v.isValid()) return {};
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime().time();
    if (v.typeId() == QMetaType::QTime) return v.toTime();
    convertError(AsString(), "time");
}

QDateTime TField::AsDateTime() const {
    const QVariant v = Value();
    if (!v.isValid()) return {};
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime();
    if (v.typeId() == QMetaType::QDate) return v.toDate().startOfDay();
    if (v.typeId() == QMetaType::QTime) return QDateTime(QDate(1899, 12, 30), v.toTime());
    if (v.typeId() == QMetaType::QString) {
        const QDate d = parseDate(v.toString());
        if (!d.isValid()) convertError(v.toString(), "date");
        return d.startOfDay();
    }
    convertError(AsString(), "date and time");
}

QByteArray TField::AsBytes() const {
    const QVariant v = Value();
    if (!v.isValid()) return {};
    if (v.typeId() == QMetaType::QByteArray) return v.toByteArray();
    return AsString().toUtf8();
}

void TField::SaveToStream(QIODevice& pStream) const { pStream.write(AsBytes()); }

// ---------------------------------------------------------------- query

namespace {

// Parameter slot of the input message.
struct InSlot {
    unsigned type = SQL_VARYING;
    unsigned length = 0;
    int scale = 0;
    int subType = 0;
    unsigned charset = 0;
    bool operator==(const InSlot& o) const {
        return type == o.type && length == o.length && scale == o.scale && subType == o.subType && charset == o.charset;
    }
};

unsigned roundedLength(qsizetype n) {
    unsigned r = 32;
    while (r < static_cast<unsigned>(n)) r *= 2;
    return std::min(r, 32765u);
}

ISC_DATE encodeDate(const QDate& d) { return static_cast<ISC_DATE>(kBaseDate.daysTo(d)); }
ISC_TIME encodeTime(const QTime& t) { return static_cast<ISC_TIME>(t.msecsSinceStartOfDay()) * 10u; }
QDate decodeDate(ISC_DATE d) { return kBaseDate.addDays(d); }
QTime decodeTime(ISC_TIME t) { return QTime::fromMSecsSinceStartOfDay(static_cast<int>(t / 10u)); }

fb::Transaction startTransaction(IAttachment* att) {
    static const unsigned char tpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version,
                                        isc_tpb_wait};
    Status st;
    return fb::Transaction(att->startTransaction(&st, sizeof tpb, tpb));
}

QByteArray readBlob(IAttachment* att, ITransaction* tra, ISC_QUAD id) {
    Status st;
    fb::BlobReader blob(att->openBlob(&st, tra, &id, 0, nullptr));
    QByteArray out;
    char buf[16384];
    for (;;) {
        unsigned got = 0;
        const int rc = blob->getSegment(&st, sizeof buf, buf, &got);
        if (rc == IStatus::RESULT_NO_DATA) break;
        out.append(buf, static_cast<qsizetype>(got));
    }
    blob.end(fb::detail::closeBlob);
    return out;
}

ISC_QUAD writeBlob(IAttachment* att, ITransaction* tra, const QByteArray& data) {
    Status st;
    ISC_QUAD id{};
    fb::BlobWriter blob(att->createBlob(&st, tra, &id, 0, nullptr));
    qsizetype pos = 0;
    while (pos < data.size()) {
        const unsigned chunk = static_cast<unsigned>(std::min<qsizetype>(32768, data.size() - pos));
        blob->putSegment(&st, chunk, data.constData() + pos);
        pos += chunk;
    }
    blob.end(fb::detail::closeBlob);
    return id;
}

} // namespace

struct TFDQuery::Prepared {
    fb::FbRef<IStatement> stmt;
    unsigned generation = 0;
    unsigned type = 0;
    bool procedure = false;
    bool insert = false;
    fb::FbRef<IMessageMetadata> inDescribed;
    fb::FbRef<IMessageMetadata> outMeta;
    std::vector<InSlot> described;
    // the last input message layout built, reused while the inSlots stay the same
    std::vector<InSlot> lastSlots;
    fb::FbRef<IMessageMetadata> inMeta;
    std::vector<unsigned> inOffsets, inNullOffsets;
    std::vector<unsigned char> inBuffer;
    std::vector<unsigned char> outBuffer;
};

TFDQuery::TFDQuery(TFDConnection* pConnection) : FConnection(pConnection) {}
TFDQuery::~TFDQuery() = default;

void TFDQuery::set_Connection(TFDConnection* c) {
    FConnection = c;
    FPrepared.reset();
}

void TFDQuery::syncParams() {
    if (FParsedVersion == FSQL.Version()) return;
    FParsedVersion = FSQL.Version();
    FPrepared.reset();
    FRewritten = RewriteNamedParams(FSQL.Text());
    std::vector<std::unique_ptr<TFDParam>> old = std::move(FParams);
    FParams.clear();
    FPositions.clear();
    for (const QString& name : FRewritten.names) {
        int found = -1;
        for (std::size_t k = 0; k < FParams.size(); ++k)
            if (FParams[k]->Name().compare(name, Qt::CaseInsensitive) == 0) found = static_cast<int>(k);
        if (found < 0) {
            std::unique_ptr<TFDParam> p;
            for (auto& o : old)
                if (o && o->Name().compare(name, Qt::CaseInsensitive) == 0) {
                    p = std::make_unique<TFDParam>(name);
                    p->AssignValue(*o);
                    o.reset();
                    break;
                }
            if (!p) p = std::make_unique<TFDParam>(name);
            FParams.push_back(std::move(p));
            found = static_cast<int>(FParams.size()) - 1;
        }
        FPositions.push_back(found);
    }
}

int TFDQuery::ParamCount() {
    syncParams();
    return static_cast<int>(FParams.size());
}

TFDParam& TFDQuery::Params(int i) {
    syncParams();
    return *FParams.at(static_cast<std::size_t>(i));
}

TFDParam* TFDQuery::FindParam(const QString& name) {
    syncParams();
    for (auto& p : FParams)
        if (p->Name().compare(name, Qt::CaseInsensitive) == 0) return p.get();
    return nullptr;
}

TFDParam& TFDQuery::ParamByName(const QString& name) {
    if (TFDParam* p = FindParam(name)) return *p;
    throw EDatabaseError(QStringLiteral("Parameter '%1' not found").arg(name));
}

TField& TFDQuery::Fields(int i) { return *FFields.at(static_cast<std::size_t>(i)); }

TField* TFDQuery::FindField(const QString& name) {
    for (auto& f : FFields)
        if (f->FieldName().compare(name, Qt::CaseInsensitive) == 0) return f.get();
    return nullptr;
}

TField& TFDQuery::FieldByName(const QString& name) {
    if (TField* f = FindField(name)) return *f;
    throw EDatabaseError(QStringLiteral("Field '%1' not found").arg(name));
}

qint64 TFDQuery::RowsAffected() const {
    if (FRowsAffected < 0 && FAffectedFrom && FPrepared && FPrepared->stmt.get() == FAffectedFrom) {
        try {
            Status st;
            FRowsAffected = static_cast<qint64>(FAffectedFrom->getAffectedRecords(&st));
        } catch (const FbException& e) {
            raiseStatus(e.getStatus());
        }
    }
    return std::max<qint64>(FRowsAffected, 0);
}

void TFDQuery::Close() {
    FActive = false;
    FFields.clear();
    FRows.clear();
    FRow = 0;
}

void TFDQuery::Open() { run(true); }
void TFDQuery::ExecSQL() { run(false); }

void TFDQuery::checkReady() {
    if (!FConnection) throw EDatabaseError(QStringLiteral("Query has no connection"));
    if (!FConnection->Connected()) FConnection->Open();
}

void TFDQuery::run(bool wantRows) {
    Close();
    FRowsAffected = 0;
    FAffectedFrom = nullptr;
    checkReady();
    syncParams();
    IAttachment* att = FConnection->impl().attachment.get();
    const unsigned generation = FConnection->impl().generation;

    guarded([&] {
        fb::Transaction tr = startTransaction(att);
        Status st;
        if (!FPrepared || FPrepared->generation != generation) {
            auto p = std::make_unique<Prepared>();
            p->generation = generation;
            p->stmt.reset(att->prepare(&st, tr.get(), 0, FRewritten.sql.constData(), SQL_DIALECT_V6,
                                   IStatement::PREPARE_PREFETCH_METADATA));
            p->type = p->stmt->getType(&st);
            const QString head = firstWords(FSQL.Text(), 3);
            p->procedure = head.startsWith(QLatin1String("EXECUTE PROCEDURE"));
            p->insert = head.startsWith(QLatin1String("INSERT")) || head.startsWith(QLatin1String("UPDATE OR INSERT"));
            p->inDescribed.reset(p->stmt->getInputMetadata(&st));
            p->outMeta.reset(p->stmt->getOutputMetadata(&st));
            const unsigned n = p->inDescribed->getCount(&st);
            for (unsigned k = 0; k < n; ++k) {
                InSlot s;
                s.type = p->inDescribed->getType(&st, k) & ~1u;
                s.length = p->inDescribed->getLength(&st, k);
                s.scale = p->inDescribed->getScale(&st, k);
                s.subType = p->inDescribed->getSubType(&st, k);
                s.charset = p->inDescribed->getCharSet(&st, k);
                p->described.push_back(s);
            }
            p->outBuffer.resize(p->outMeta->getMessageLength(&st));
            FPrepared = std::move(p);
        }
        Prepared& p = *FPrepared;
        if (p.described.size() != FPositions.size())
            throw EDatabaseError(QStringLiteral("The statement has %1 parameter markers but %2 were named")
                                     .arg(p.described.size())
                                     .arg(FPositions.size()));

        // Input message: our own types, converted by the server; NULLs and BLOBs take
        // the described type.
        std::vector<InSlot> inSlots(FPositions.size());
        std::vector<QByteArray> bytes(FPositions.size());
        for (std::size_t k = 0; k < FPositions.size(); ++k) {
            const TFDParam& prm = *FParams[static_cast<std::size_t>(FPositions[k])];
            const InSlot& d = p.described[k];
            InSlot& s = inSlots[k];
            if (prm.IsNull() || d.type == SQL_BLOB) {
                s = d;
                if (d.type == SQL_BLOB) s.length = sizeof(ISC_QUAD);
                if (!prm.IsNull()) {
                    const QVariant v = prm.Value();
                    bytes[k] = v.typeId() == QMetaType::QByteArray ? v.toByteArray() : prm.AsString().toUtf8();
                }
                continue;
            }
            switch (prm.DataType()) {
            case ftSmallint: case ftInteger: s = {SQL_LONG, 4, 0, 0, 0}; break;
            case ftLargeint: s = {SQL_INT64, 8, 0, 0, 0}; break;
            case ftBoolean: s = {SQL_BOOLEAN, 1, 0, 0, 0}; break;
            case ftFloat: case ftCurrency: case ftBCD: s = {SQL_DOUBLE, 8, 0, 0, 0}; break;
            case ftDate: s = {SQL_TYPE_DATE, 4, 0, 0, 0}; break;
            case ftTime: s = {SQL_TYPE_TIME, 4, 0, 0, 0}; break;
            case ftDateTime: case ftTimeStamp: s = {SQL_TIMESTAMP, 8, 0, 0, 0}; break;
            case ftBlob: case ftBytes:
                bytes[k] = prm.Value().toByteArray();
                s = {SQL_VARYING, roundedLength(bytes[k].size()), 0, 0, kCharsetOctets};
                break;
            default:
                bytes[k] = prm.AsString().toUtf8();
                s = {SQL_VARYING, roundedLength(bytes[k].size()), 0, 0, kCharsetUtf8};
                break;
            }
            if (s.type == SQL_VARYING && bytes[k].size() > 32765)
                throw EDatabaseError(QStringLiteral("Parameter '%1' is too long").arg(prm.Name()));
        }
        if (!p.inMeta || inSlots != p.lastSlots) {
            fb::FbRef<IMetadataBuilder> b(master()->getMetadataBuilder(&st, static_cast<unsigned>(inSlots.size())));
            for (unsigned k = 0; k < inSlots.size(); ++k) {
                const InSlot& s = inSlots[k];
                b->setType(&st, k, s.type | 1u);
                if (s.type == SQL_BLOB) b->setSubType(&st, k, s.subType);
                else b->setSubType(&st, k, 0);
                b->setLength(&st, k, s.length);
                b->setScale(&st, k, s.scale);
                b->setCharSet(&st, k, s.charset);
            }
            p.inMeta.reset(b->getMetadata(&st));
            IMessageMetadata* m = p.inMeta.get();
            p.lastSlots = inSlots;
            p.inOffsets.assign(inSlots.size(), 0);
            p.inNullOffsets.assign(inSlots.size(), 0);
            for (unsigned k = 0; k < inSlots.size(); ++k) {
                p.inOffsets[k] = m->getOffset(&st, k);
                p.inNullOffsets[k] = m->getNullOffset(&st, k);
            }
            p.inBuffer.assign(m->getMessageLength(&st), 0);
        }
        unsigned char* buf = p.inBuffer.data();
        for (std::size_t k = 0; k < inSlots.size(); ++k) {
            const TFDParam& prm = *FParams[static_cast<std::size_t>(FPositions[k])];
            auto* nullInd = reinterpret_cast<short*>(buf + p.inNullOffsets[k]);
            unsigned char* at = buf + p.inOffsets[k];
            if (prm.IsNull()) {
                *nullInd = -1;
                continue;
            }
            *nullInd = 0;
            const QVariant v = prm.Value();
            switch (inSlots[k].type) {
            case SQL_LONG: { const ISC_LONG x = v.toInt(); std::memcpy(at, &x, sizeof x); break; }
            case SQL_INT64: { const ISC_INT64 x = v.toLongLong(); std::memcpy(at, &x, sizeof x); break; }
            case SQL_BOOLEAN: *at = v.toBool() ? 1 : 0; break;
            case SQL_DOUBLE: { const double x = v.toDouble(); std::memcpy(at, &x, sizeof x); break; }
            case SQL_TYPE_DATE: { const ISC_DATE x = encodeDate(prm.AsDate()); std::memcpy(at, &x, sizeof x); break; }
            case SQL_TYPE_TIME: {
                const ISC_TIME x = encodeTime(v.typeId() == QMetaType::QDateTime ? v.toDateTime().time() : v.toTime());
                std::memcpy(at, &x, sizeof x);
                break;
            }
            case SQL_TIMESTAMP: {
                const QDateTime dt = prm.AsDateTime();
                ISC_TIMESTAMP x{encodeDate(dt.date()), encodeTime(dt.time())};
                std::memcpy(at, &x, sizeof x);
                break;
            }
            case SQL_BLOB: {
                const ISC_QUAD id = writeBlob(att, tr.get(), bytes[k]);
                std::memcpy(at, &id, sizeof id);
                break;
            }
            default: {   // SQL_VARYING
                const auto len = static_cast<unsigned short>(bytes[k].size());
                std::memcpy(at, &len, sizeof len);
                std::memcpy(at + 2, bytes[k].constData(), len);
                break;
            }
            }
        }

        // Run, reading every row into memory.
        const unsigned outCount = p.outMeta->getCount(&st);
        std::vector<unsigned> outType(outCount), outOff(outCount), outNull(outCount), outCs(outCount);
        std::vector<int> outScale(outCount);
        std::vector<std::unique_ptr<TField>> fields;
        for (unsigned k = 0; k < outCount; ++k) {
            outType[k] = p.outMeta->getType(&st, k) & ~1u;
            outOff[k] = p.outMeta->getOffset(&st, k);
            outNull[k] = p.outMeta->getNullOffset(&st, k);
            outCs[k] = p.outMeta->getCharSet(&st, k);
            outScale[k] = p.outMeta->getScale(&st, k);
            TFieldType ft = ftString;
            switch (outType[k]) {
            case SQL_SHORT: ft = outScale[k] < 0 ? ftBCD : ftSmallint; break;
            case SQL_LONG: ft = outScale[k] < 0 ? ftBCD : ftInteger; break;
            case SQL_INT64: ft = outScale[k] < 0 ? ftBCD : ftLargeint; break;
            case SQL_FLOAT: case SQL_DOUBLE: case SQL_D_FLOAT: ft = ftFloat; break;
            case SQL_TYPE_DATE: ft = ftDate; break;
            case SQL_TYPE_TIME: ft = ftTime; break;
            case SQL_TIMESTAMP: ft = ftTimeStamp; break;
            case SQL_BOOLEAN: ft = ftBoolean; break;
            case SQL_BLOB: ft = p.outMeta->getSubType(&st, k) == 1 ? ftMemo : ftBlob; break;
            case SQL_TEXT: ft = ftFixedChar; break;
            default: ft = ftString; break;
            }
            QString alias = QString::fromUtf8(p.outMeta->getAlias(&st, k));
            fields.push_back(std::make_unique<TField>(*this, static_cast<int>(k), alias, ft));
        }
        auto readRow = [&]() {
            std::vector<QVariant> row(outCount);
            const unsigned char* ob = p.outBuffer.data();
            for (unsigned k = 0; k < outCount; ++k) {
                if (*reinterpret_cast<const short*>(ob + outNull[k]) != 0) continue;
                const unsigned char* at = ob + outOff[k];
                const double scale = outScale[k] < 0 ? std::pow(10.0, -outScale[k]) : 1.0;
                switch (outType[k]) {
                case SQL_SHORT: { short x; std::memcpy(&x, at, sizeof x); row[k] = outScale[k] < 0 ? QVariant(x / scale) : QVariant(int(x)); break; }
                case SQL_LONG: { ISC_LONG x; std::memcpy(&x, at, sizeof x); row[k] = outScale[k] < 0 ? QVariant(x / scale) : QVariant(int(x)); break; }
                case SQL_INT64: { ISC_INT64 x; std::memcpy(&x, at, sizeof x); row[k] = outScale[k] < 0 ? QVariant(double(x) / scale) : QVariant(qint64(x)); break; }
                case SQL_FLOAT: { float x; std::memcpy(&x, at, sizeof x); row[k] = double(x); break; }
                case SQL_DOUBLE: case SQL_D_FLOAT: { double x; std::memcpy(&x, at, sizeof x); row[k] = x; break; }
                case SQL_TYPE_DATE: { ISC_DATE x; std::memcpy(&x, at, sizeof x); row[k] = decodeDate(x); break; }
                case SQL_TYPE_TIME: { ISC_TIME x; std::memcpy(&x, at, sizeof x); row[k] = decodeTime(x); break; }
                case SQL_TIMESTAMP: {
                    ISC_TIMESTAMP x; std::memcpy(&x, at, sizeof x);
                    row[k] = QDateTime(decodeDate(x.timestamp_date), decodeTime(x.timestamp_time));
                    break;
                }
                case SQL_BOOLEAN: row[k] = *at != 0; break;
                case SQL_BLOB: {
                    ISC_QUAD id; std::memcpy(&id, at, sizeof id);
                    const QByteArray data = readBlob(att, tr.get(), id);
                    row[k] = fields[k]->DataType() == ftMemo ? QVariant(QString::fromUtf8(data)) : QVariant(data);
                    break;
                }
                case SQL_TEXT: {
                    const unsigned len = p.outMeta->getLength(&st, k);
                    QByteArray raw(reinterpret_cast<const char*>(at), len);
                    if (outCs[k] == kCharsetOctets) { row[k] = raw; break; }
                    QString s = QString::fromUtf8(raw);
                    qsizetype e = s.size();
                    while (e > 0 && s[e - 1] == QLatin1Char(' ')) --e;
                    s.truncate(e);
                    row[k] = s;
                    break;
                }
                case SQL_VARYING: {
                    unsigned short len; std::memcpy(&len, at, sizeof len);
                    QByteArray raw(reinterpret_cast<const char*>(at + 2), len);
                    row[k] = outCs[k] == kCharsetOctets ? QVariant(raw) : QVariant(QString::fromUtf8(raw));
                    break;
                }
                default: break;   // types the library never reads stay NULL
                }
            }
            FRows.push_back(std::move(row));
        };

        const bool cursor = p.type == isc_info_sql_stmt_select || p.type == isc_info_sql_stmt_select_for_upd;
        if (wantRows && !cursor && outCount == 0)
            throw EDatabaseError(QStringLiteral("The statement returns no rows; use ExecSQL"));
        if (cursor) {
            fb::Cursor rs(p.stmt->openCursor(&st, tr.get(), p.inMeta.get(), p.inBuffer.data(), p.outMeta.get(), 0));
            if (wantRows)
                while (rs->fetchNext(&st, p.outBuffer.data()) == IStatus::RESULT_OK) readRow();
            rs.end(fb::detail::closeCursor);
        } else {
            p.stmt->execute(&st, tr.get(), p.inMeta.get(), p.inBuffer.data(), outCount ? p.outMeta.get() : nullptr,
                            outCount ? p.outBuffer.data() : nullptr);
            // A RETURNING clause yields its row only when a row was written; an insert
            // always writes one, so only updates and deletes ask the server (a round trip).
            FRowsAffected = -1;
            bool returnsRow = false;
            if (outCount > 0) {
                returnsRow = p.procedure || p.insert;
                if (!returnsRow) {
                    FRowsAffected = static_cast<qint64>(p.stmt->getAffectedRecords(&st));
                    returnsRow = FRowsAffected > 0;
                }
            }
            if (wantRows && returnsRow) readRow();
        }
        tr.end([](ITransaction* t, ThrowStatusWrapper* s) { t->commit(s); });
        if (cursor) FRowsAffected = 0;
        FAffectedFrom = cursor ? nullptr : p.stmt.get();
        if (wantRows) {
            FFields = std::move(fields);
            FActive = true;
            FRow = 0;
        } else {
            FRows.clear();
        }
    });
}
