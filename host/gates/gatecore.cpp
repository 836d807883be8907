#include "gatecore.h"

#include <QSet>
#include <QXmlStreamReader>

#include <cstring>

namespace qv::gate {

// ---------------------------------------------------------------- TextBuffer

TextBuffer::TextBuffer(size_t capacity)
    : m_data(new char[capacity]), m_capacity(capacity)
{
    m_data[0] = '\0';
}

const char *TextBuffer::set(const QByteArray &text)
{
    const size_t need = size_t(text.size()) + 1;
    if (need > m_capacity) {
        m_data.reset(new char[need]);
        m_capacity = need;
    }
    std::memcpy(m_data.get(), text.constData(), size_t(text.size()));
    m_data[need - 1] = '\0';
    return m_data.get();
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

bool GateCore::Execute(const char *SQL, const char *&Data, const char *&ErrorText, uint8_t Mode,
                       bool RollbackOnFail)
{
    m_data.clear();
    std::vector<ResultSet> sets;
    const QString sql = QString::fromUtf8(SQL ? SQL : "");
    const bool ok = runCore(sql, Mode, sets);
    if (ok && !sets.empty()) {
        try {
            const QByteArray packet = markRowIdFields(packetOf(sets.front()), sets.front());
            Data = m_data.set(m_policy.executeStripsAttributes ? stripPacketAttributes(packet) : packet);
        } catch (...) {
        }
    }
    if (!ok && RollbackOnFail)
        rollbackOpenTransactions();
    ErrorText = m_error.data();
    return ok;
}

bool GateCore::ExecuteMulti(const char *SQL, const char *const *&Packets, int32_t &Count, const char *&ErrorText,
                            bool)
{
    std::vector<ResultSet> sets;
    Count = 0;
    bool ok = false;
    if (m_policy.multiRecordset) {
        ok = runCore(QString::fromUtf8(SQL ? SQL : ""), gateModeOpen, sets);
        for (const ResultSet &set : sets) {
            ++Count;
            if (m_packets.size() < size_t(Count))
                m_packets.push_back(std::make_unique<TextBuffer>());
            m_packets[size_t(Count) - 1]->set(stripPacketAttributes(markRowIdFields(packetOf(set), set)));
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
    const QString sql = QString::fromUtf8(SQL ? SQL : "");
    const QStringList declared = statementParameters(sql);

    // A value becomes a BLOB: an array as the bytes of its elements, Null as
    // NULL, anything else as one chunk of its bytes.
    auto toParam = [](const QString &name, const QVariant &v) {
        Param p;
        p.name = name;
        if (!v.isValid() || v.isNull())
            p.isNull = true;
        else if (v.typeId() == QMetaType::QByteArray)
            p.bytes = v.toByteArray();
        else if (v.typeId() == QMetaType::QVariantList)
            for (const QVariant &e : v.toList())
                p.bytes.append(char(e.toInt()));
        else
            p.bytes = v.toString().toUtf8();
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
            r = backendRunParams(sql, params, Mode == gateModeOpen, sets);
        } catch (...) {
            r = RunResult{false, QString()};
        }
        ok = r.ok;
        raised = !r.ok;
        if (!r.ok)
            setError(r.message);
        else if (!sets.empty())
            Data = m_data.set(stripPacketAttributes(markRowIdFields(packetOf(sets.front()), sets.front())));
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

GateCore::RunResult GateCore::backendRunParams(const QString &, const std::vector<Param> &, bool,
                                               std::vector<ResultSet> &)
{
    return RunResult{false, QStringLiteral("Параметры запроса не поддерживаются")};
}

} // namespace qv::gate
