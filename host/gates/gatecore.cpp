#include "gatecore.h"

#include <QDate>
#include <QDateTime>
#include <QSet>
#include <QXmlStreamReader>

#include <algorithm>
#include <cstring>

namespace qv::gate {

// ---------------------------------------------------------------- TextBuffer

TextBuffer::TextBuffer(size_t capacity)
    : m_capacity(std::max<size_t>(capacity, 1))
{
    // Never less than one byte of its own, so that the bytes can be written.
    m_bytes = QByteArray(qsizetype(std::max<size_t>(m_capacity - 1, 1)), '\0');
}

const char *TextBuffer::set(const QByteArray &text)
{
    const size_t need = size_t(text.size()) + 1;
    if (need > m_capacity) {
        m_bytes = QByteArray(qsizetype(std::max<size_t>(need - 1, 1)), Qt::Uninitialized);
        m_capacity = need;
    }
    char *p = m_bytes.data();
    std::memcpy(p, text.constData(), size_t(text.size()));
    p[need - 1] = '\0';
    m_kept = false;
    return m_bytes.constData();
}

const char *TextBuffer::set(QByteArray &&text)
{
    // A small text is copied into bytes of the buffer's own; an empty one
    // may have none that can be written.
    const size_t need = size_t(text.size()) + 1;
    // A buffer given up (to have a packet written over it) comes back as the
    // packet: kept, rather than copied into a new one, as long as it is the
    // text's own and ends in a NUL as every QByteArray of its own bytes does.
    if (m_capacity == 0 && !text.isEmpty() && text.isDetached()) {
        m_capacity = std::max(need, size_t(text.capacity()));
        m_bytes = std::move(text);
        m_kept = true;
        return m_bytes.constData();
    }
    if (need < kKeepMovedFrom)
        return set(static_cast<const QByteArray &>(text));
    m_bytes = std::move(text);
    m_bytes.detach(); // its own bytes, ending in a NUL, even if they were shared
    m_capacity = need;
    m_kept = true;
    return m_bytes.constData();
}

QByteArray TextBuffer::release()
{
    QByteArray bytes = std::move(m_bytes);
    m_bytes = QByteArray(); // an empty text; the next one allocates
    m_capacity = 0;
    m_kept = false;
    return bytes;
}

QByteArray TextBuffer::take()
{
    // A small text is cheaper copied than its buffer given up and made anew.
    if (!m_kept || size_t(m_bytes.size()) + 1 < kKeepMovedFrom)
        return {};
    return release();
}

// ---------------------------------------------------------------- texts

QByteArray errorHtml(const QString &message, const std::vector<Diag> &diags, ErrorStyle style)
{
    QByteArray html = "<p>" + message.toUtf8() + "</p>";
    if (diags.empty())
        return html;
    html += "<table border=\"1\" width=\"100%\" cellspacing=\"0\">\r\n";
    html += "<tr><td>SQL state</td><td>Native error</td><td>Description</td></tr>";
    for (const Diag &d : diags) {
        html += "<tr>\r\n";
        if (style == ErrorStyle::Ado) {
            html += "<td>" + d.state.toUtf8() + "&nbsp;</td>\r\n";
            html += "<td>" + QByteArray::number(d.native) + "</td>\r\n";
            const QString text = d.state == QLatin1String("28000")
                                     ? QStringLiteral("Неверное имя пользователя или пароль")
                                     : d.message;
            html += "<td>" + text.toUtf8() + "</td>\r\n";
        } else {
            html += "<td>" + d.state.toUtf8() + "&nbsp;</td>\r\n";
            html += "<td>" + QByteArray::number(d.native) + "&nbsp;</td>\r\n";
            html += "<td>" + d.message.toUtf8() + "</td>\r\n";
        }
        html += "</tr>\r\n";
    }
    html += "</table>";
    return html;
}

QStringList uniqueColumnNames(const std::vector<Column> &columns)
{
    // The usual answer of a few named, different columns is found without
    // building the set below: it is asked for on every call of a procedure.
    // Latin names only, whose letter case folds one way.
    auto latin = [](const QString &n) {
        return std::all_of(n.begin(), n.end(), [](QChar c) { return c.unicode() < 0x80; });
    };
    if (columns.size() <= 8) {
        bool plain = true;
        for (size_t i = 0; plain && i < columns.size(); ++i) {
            plain = !columns[i].name.isEmpty() && latin(columns[i].name);
            for (size_t j = 0; plain && j < i; ++j)
                plain = columns[i].name.compare(columns[j].name, Qt::CaseInsensitive) != 0;
        }
        if (plain) {
            QStringList names;
            names.reserve(qsizetype(columns.size()));
            for (const Column &c : columns)
                names << c.name;
            return names;
        }
    }
    QStringList names;
    QSet<QString> taken; // packets look names up case-insensitively
    auto isFree = [&](const QString &n) { return !taken.contains(n.toCaseFolded()); };
    for (const Column &c : columns) {
        QString name = c.name;
        if (name.isEmpty()) {
            for (int n = 1;; ++n) {
                name = QStringLiteral("COLUMN%1").arg(n);
                if (isFree(name))
                    break;
            }
        } else if (!isFree(name)) {
            for (int n = 1;; ++n) {
                const QString candidate = QStringLiteral("%1_%2").arg(c.name).arg(n);
                if (isFree(candidate)) {
                    name = candidate;
                    break;
                }
            }
        }
        taken.insert(name.toCaseFolded());
        names << name;
    }
    return names;
}

QByteArray stripPacketAttributes(QByteArray packet)
{
    packet.replace(" readonly=\"true\"", "");
    packet.replace("readonly=\"true\"", "");
    packet.replace(" SUBTYPE=\"Autoinc\"", "");
    packet.replace("SUBTYPE=\"Autoinc\"", "");
    return packet;
}

QByteArray markRowIdFields(QByteArray packet, const ResultSet &set)
{
    bool any = false;
    for (const Column &c : set.columns)
        any = any || c.rowId;
    if (!any)
        return packet;
    const QStringList names = uniqueColumnNames(set.columns);
    const qsizetype metadataEnd = packet.indexOf("</FIELDS>");
    for (size_t i = 0; i < set.columns.size(); ++i) {
        if (!set.columns[i].rowId)
            continue;
        QString escaped = names[qsizetype(i)].toHtmlEscaped();
        const QByteArray field = "<FIELD attrname=\"" + escaped.toUtf8() + "\"";
        const qsizetype at = packet.indexOf(field);
        if (at >= 0 && (metadataEnd < 0 || at < metadataEnd))
            packet.insert(at + field.size(), " hidden=\"true\"");
    }
    return packet;
}

std::vector<ParamMarker> parameterMarkers(const QString &sql)
{
    std::vector<ParamMarker> markers;
    QChar quote;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u':' && i + 1 < sql.size() && (sql[i + 1].isLetter() || sql[i + 1] == u'_')) {
            qsizetype j = i + 1;
            while (j < sql.size() && (sql[j].isLetterOrNumber() || sql[j] == u'_'))
                ++j;
            markers.push_back(ParamMarker{i, j, sql.mid(i + 1, j - i - 1)});
            i = j - 1;
        }
    }
    return markers;
}

QStringList statementParameters(const QString &sql)
{
    QStringList names;
    for (const ParamMarker &m : parameterMarkers(sql))
        if (!names.contains(m.name, Qt::CaseInsensitive))
            names << m.name;
    return names;
}

// ---------------------------------------------------------------- GateCore

GateCore::GateCore(GatePolicy policy)
    : m_policy(policy)
{
    m_packets.push_back(std::make_unique<TextBuffer>());
}

GateCore::~GateCore() = default;

int32_t GateCore::QueryInterface(const TGUID &iid, void **obj)
{
    if (!obj)
        return QV_E_NOINTERFACE;
    if (iid == IID_IDbGate || iid == IID_IQvUnknown) {
        *obj = static_cast<IDbGate *>(this);
        return QV_S_OK;
    }
    if (iid == IID_IDbGateData) {
        *obj = static_cast<IDbGateData *>(this);
        return QV_S_OK;
    }
    *obj = nullptr;
    return QV_E_NOINTERFACE;
}

void GateCore::SetLoginInfo(const TLoginInfo *Info)
{
    m_login = Info;
}

void GateCore::SetConnectionXml(const char *Xml)
{
    m_sourceXml = Xml ? QByteArray(Xml) : QByteArray();
}

QString GateCore::sourceAttribute(const QString &name) const
{
    QXmlStreamReader xml(m_sourceXml);
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement)
            return xml.attributes().value(name).toString();
    }
    return {};
}

bool GateCore::IsConnected()
{
    return backendConnected();
}

void GateCore::setError(const QString &message)
{
    // The BDE layout leaves the message out when the engine's own list says it.
    const bool engineList = m_policy.errorStyle == ErrorStyle::Bde && !m_diags.empty();
    m_error.set(errorHtml(engineList ? QString() : message, m_diags, m_policy.errorStyle));
}

bool GateCore::replyPacket(ResultSet &set, bool strip, QByteArray *packet)
{
    try {
        // The packet is moved out first; the set's columns stay to mark it by.
        QByteArray made = markRowIdFields(packetOf(std::move(set)), set);
        *packet = strip ? stripPacketAttributes(std::move(made)) : std::move(made);
        return true;
    } catch (const std::exception &e) {
        setError(QString::fromUtf8(e.what()));
    } catch (...) {
        setError(QStringLiteral("Не удалось составить пакет данных ответа"));
    }
    return false;
}

bool GateCore::Connect(const char *&ErrorText)
{
    ErrorText = nullptr;
    try {
        m_diags.clear();
        const RunResult r = backendConnect();
        if (!r.ok) {
            // The back end's reason in Russian above the server's own records.
            setError(r.message);
            ErrorText = m_error.data();
        }
    } catch (...) {
        setError(QString());
        ErrorText = m_error.data();
    }
    return backendConnected();
}

bool GateCore::Disconnect()
{
    try {
        backendDisconnect();
    } catch (...) {
        setError(QString());
    }
    return !backendConnected();
}

bool GateCore::runCore(const QString &sql, uint8_t mode, std::vector<ResultSet> &sets)
{
    m_error.clear();
    m_diags.clear();
    RunResult r;
    try {
        if (m_policy.transactionTexts && sql == QLatin1String("begin tran")) {
            int level = 0;
            r = backendBegin(level);
            r.ok = r.ok && level > 0;
        } else if (m_policy.transactionTexts && sql == QLatin1String("commit")) {
            r = backendCommit();
        } else if (m_policy.transactionTexts && sql == QLatin1String("rollback")) {
            r = backendRollback();
        } else if (mode == gateModeExecute || mode == gateModeOpen) {
            r = backendRun(sql, mode == gateModeOpen, sets);
        } else if (mode == gateModeAuto) {
            m_error.set(QStringLiteral("Автоматическое распознавание режима для %1 невозможно")
                            .arg(QLatin1String(m_policy.engineName))
                            .toUtf8());
            return false;
        } else {
            return false;
        }
    } catch (...) {
        r = RunResult{false, QString()};
    }
    if (!r.ok)
        setError(r.message);
    return r.ok;
}

void GateCore::rollbackOpenTransactions()
{
    // The server's own count decides: a transaction opened by any earlier
    // statement of this connection must not outlive the failure.
    auto trancount = [this](const QString &sql) -> long long {
        std::vector<ResultSet> sets;
        try {
            if (!backendRun(sql, true, sets).ok || sets.empty() || sets.front().rows.empty())
                return 0;
        } catch (...) {
            return 0;
        }
        const ResultSet &set = sets.front();
        for (size_t i = 0; i < set.columns.size(); ++i)
            if (set.columns[i].name.compare(QLatin1String("trancount"), Qt::CaseInsensitive) == 0)
                return set.rows.front()[i].toLongLong();
        return 0;
    };
    const std::vector<Diag> keep = m_diags;
    if (m_policy.transactionTexts) {
        try {
            backendRollback();
        } catch (...) {
        }
    }
    long long count = trancount(QStringLiteral("select trancount = @@trancount"));
    for (int round = 0; count > 0 && round < kMaxRollbackRounds; ++round)
        count = trancount(QStringLiteral("rollback\r\nselect trancount = @@trancount"));
    m_diags = keep;
}

namespace {

// Marks the run of a statement whose result sets become packets.
class PacketsWanted
{
public:
    explicit PacketsWanted(bool &flag) : m_flag(flag) { m_flag = true; }
    ~PacketsWanted() { m_flag = false; }

private:
    bool &m_flag;
};

} // namespace

bool GateCore::Execute(const char *SQL, const char *&Data, const char *&ErrorText, uint8_t Mode,
                       bool RollbackOnFail)
{
    m_data.clear();
    std::vector<ResultSet> sets;
    const QString sql = QString::fromUtf8(SQL ? SQL : "");
    bool ok;
    {
        const PacketsWanted wanted(m_packetsWanted), intoData(m_dataWanted);
        m_statement = sql;
        ok = runCore(sql, Mode, sets);
    }
    if (ok && !sets.empty()) {
        // No packet is no success: the caller would read rows that are not there.
        QByteArray packet;
        ok = replyPacket(sets.front(), m_policy.executeStripsAttributes, &packet);
        if (ok)
            Data = m_data.set(std::move(packet));
    }
    if (!ok && RollbackOnFail)
        rollbackOpenTransactions();
    ErrorText = m_error.data();
    return ok;
}

bool GateCore::TakeData(const char *Data, QByteArray &Bytes)
{
    if (!Data || Data != m_data.data())
        return false;
    QByteArray taken = m_data.take();
    if (taken.isEmpty())
        return false;
    // The room left over from growing goes back (in place, nothing is copied).
    taken.squeeze();
    m_taken = Taken{m_statement, taken.size()};
    Bytes = std::move(taken);
    return true;
}

bool GateCore::ExecuteMulti(const char *SQL, const char *const *&Packets, int32_t &Count, const char *&ErrorText,
                            bool)
{
    std::vector<ResultSet> sets;
    Count = 0;
    bool ok = false;
    if (m_policy.multiRecordset) {
        {
            const PacketsWanted wanted(m_packetsWanted);
            ok = runCore(QString::fromUtf8(SQL ? SQL : ""), gateModeOpen, sets);
        }
        for (ResultSet &set : sets) {
            QByteArray packet;
            if (ok && !replyPacket(set, true, &packet)) {
                ok = false;
                Count = 0;
            }
            if (!ok)
                break;
            ++Count;
            if (m_packets.size() < size_t(Count))
                m_packets.push_back(std::make_unique<TextBuffer>());
            m_packets[size_t(Count) - 1]->set(std::move(packet));
        }
    } else {
        m_error.clear();
    }
    m_packetAddresses.clear();
    for (const auto &buffer : m_packets)
        m_packetAddresses.push_back(buffer->data());
    Packets = m_packetAddresses.data();
    ErrorText = m_error.data();
    return ok;
}

bool GateCore::ExecuteParams(const char *SQL, const char *ParamNames, const QVariant &Params, const char *&Data,
                             const char *&ErrorText, uint8_t Mode, bool RollbackOnFail)
{
    if (!m_policy.multiRecordset) {
        m_error.clear();
        ErrorText = m_error.data();
        return false;
    }
    m_diags.clear();
    // A nil or empty text names nothing.
    const QStringList names = ParamNames && *ParamNames ? QString::fromUtf8(ParamNames).split(u';') : QStringList();
    const bool isArray = Params.typeId() == QMetaType::QVariantList;
    const QVariantList values = isArray ? Params.toList() : QVariantList();
    if (!Params.isValid() || Params.isNull() || (!names.isEmpty() && (!isArray || values.size() < names.size()))) {
        setError(QStringLiteral("Неверное количество параметров"));
        ErrorText = m_error.data();
        return false;
    }

    m_data.clear();
    m_error.clear();
    m_statement.clear(); // its packet is not Execute's of the same text
    const QString sql = QString::fromUtf8(SQL ? SQL : "");
    const QStringList declared = statementParameters(sql);

    // A byte array, or an array of byte values, is a BLOB of those bytes;
    // Null is NULL. Any other value keeps its type beside its bytes: a date
    // sent as the bytes of its text would reach the server as no date at all.
    auto toParam = [](const QString &name, const QVariant &v) {
        Param p;
        p.name = name;
        const bool invalidDate = (v.typeId() == QMetaType::QDate && !v.toDate().isValid())
                                 || (v.typeId() == QMetaType::QDateTime && !v.toDateTime().isValid());
        if (!v.isValid() || v.isNull() || invalidDate)
            p.isNull = true;
        else if (v.typeId() == QMetaType::QByteArray)
            p.bytes = v.toByteArray();
        else if (v.typeId() == QMetaType::QVariantList)
            for (const QVariant &e : v.toList())
                p.bytes.append(char(e.toInt()));
        else {
            p.bytes = v.toString().toUtf8();
            p.value = v;
        }
        return p;
    };

    std::vector<Param> params;
    if (names.isEmpty()) {
        if (!declared.isEmpty())
            params.push_back(toParam(declared.front(), Params));
    } else {
        for (qsizetype i = 0; i < names.size(); ++i) {
            const QString &name = names[i];
            if (!declared.contains(name, Qt::CaseInsensitive)) {
                setError(QStringLiteral("Параметр %1 не найден").arg(name));
                ErrorText = m_error.data();
                return false;
            }
            params.push_back(toParam(name, values[i]));
        }
    }

    bool ok = false;
    bool raised = false;
    std::vector<ResultSet> sets;
    if (Mode == gateModeExecute || Mode == gateModeOpen) {
        RunResult r;
        try {
            const PacketsWanted wanted(m_packetsWanted), intoData(m_dataWanted);
            r = backendRunParams(sql, params, Mode == gateModeOpen, sets);
        } catch (...) {
            r = RunResult{false, QString()};
        }
        ok = r.ok;
        raised = !r.ok;
        if (!r.ok)
            setError(r.message);
        else if (!sets.empty()) {
            QByteArray packet;
            ok = replyPacket(sets.front(), true, &packet);
            if (ok)
                Data = m_data.set(std::move(packet));
        }
    } else if (Mode == gateModeAuto) {
        m_error.set(QStringLiteral("Автоматическое распознавание режима для %1 невозможно")
                        .arg(QLatin1String(m_policy.engineName))
                        .toUtf8());
    }
    ErrorText = m_error.data();
    if (!ok && !raised && RollbackOnFail)
        rollbackOpenTransactions();
    return ok;
}

QByteArray GateCore::takeDataStorage()
{
    if (!m_dataWanted)
        return {};
    QByteArray storage = m_data.release();
    // A folder refreshed asks for a packet the size of the one it took last
    // time: room for it at once spares growing to it a doubling at a time.
    if (m_taken.size > 0 && storage.capacity() <= m_taken.size && !m_statement.isEmpty()
        && m_statement == m_taken.statement) {
        storage = QByteArray();
        storage.reserve(m_taken.size + m_taken.size / 16);
    }
    return storage;
}

GateCore::RunResult GateCore::backendRunParams(const QString &, const std::vector<Param> &, bool,
                                               std::vector<ResultSet> &)
{
    return RunResult{false, QStringLiteral("Параметры запроса не поддерживаются")};
}

} // namespace qv::gate
