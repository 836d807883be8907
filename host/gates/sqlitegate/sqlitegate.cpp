// The embedded gate: a gate library over the SQLite stand-in for SQL Server,
// so that the host and the demo run with no server at all. Its data source
// element names the folder of the catalog files and the catalogs in it:
//   <main default="true" gate="embedded" serviceDb="service" dataDir="/path" catalogs="service;frwd"/>
// and may name how many rows of a result set its packet is written alongside
// the reading before a thread of its own takes the writing over:
//   packetThreadRows="5000" (the default)
#include "gatecore.h"
#include "qvSqlServer.h"
#include "rowpipeline.h"

#include <QDir>

#include <algorithm>
#include <memory>
#include <vector>

namespace qv::gate {
namespace {

// The gate's own identifier; the configuration's gateGuid must name it exactly.
constexpr TGUID GateID_Embedded = qvGuid("{B0E7D6A4-5C3F-4E21-9A8B-7D6C5E4F3A21}");

SqlType typeOf(const sql::Column &c)
{
    const QString t = c.typeName.toLower();
    if (t == QLatin1String("int")) return SqlType::Integer;
    if (t == QLatin1String("bigint")) return SqlType::BigInt;
    if (t == QLatin1String("smallint")) return SqlType::SmallInt;
    if (t == QLatin1String("tinyint")) return SqlType::TinyInt;
    if (t == QLatin1String("bit")) return SqlType::Bit;
    if (t == QLatin1String("float")) return SqlType::Float;
    if (t == QLatin1String("real")) return SqlType::Real;
    if (t == QLatin1String("money") || t == QLatin1String("smallmoney")) return SqlType::Money;
    if (t == QLatin1String("numeric") || t == QLatin1String("decimal")) return SqlType::Decimal;
    if (t == QLatin1String("datetime") || t == QLatin1String("smalldatetime")) return SqlType::DateTime;
    if (t == QLatin1String("date")) return SqlType::Date;
    if (t == QLatin1String("time")) return SqlType::Time;
    if (t == QLatin1String("char")) return SqlType::Char;
    if (t == QLatin1String("nchar")) return SqlType::WChar;
    if (t == QLatin1String("varchar")) return SqlType::VarChar;
    if (t == QLatin1String("nvarchar")) return SqlType::WVarChar;
    if (t == QLatin1String("text") || t == QLatin1String("ntext")) return SqlType::LongVarChar;
    if (t == QLatin1String("image")) return SqlType::LongVarBinary;
    if (t == QLatin1String("varbinary") || t == QLatin1String("binary"))
        return c.size > 0 && c.size <= 8000 ? SqlType::VarBinary : SqlType::LongVarBinary;
    if (t == QLatin1String("uniqueidentifier")) return SqlType::Guid;
    return SqlType::Unknown;
}

Column columnOf(const sql::Column &c)
{
    Column col;
    col.name = c.name;
    col.type = typeOf(c);
    col.size = c.size;
    col.precision = c.precision;
    col.scale = c.scale;
    col.autoIncrement = c.identity;
    col.rowId = c.rowId;
    return col;
}

bool sameColumns(const std::vector<sql::Column> &a, const std::vector<sql::Column> &b)
{
    return a.size() == b.size()
           && std::equal(a.begin(), a.end(), b.begin(), [](const sql::Column &x, const sql::Column &y) {
                  return x.size == y.size && x.precision == y.precision && x.scale == y.scale
                         && x.nullable == y.nullable && x.identity == y.identity && x.rowId == y.rowId
                         && x.name == y.name && x.typeName == y.typeName;
              });
}

// The columns of one kind of answer, their conversions and the packet writer
// that knows them.
struct AnswerShape
{
    std::vector<sql::Column> server;
    std::vector<Column> columns;
    QList<Field> fields;
    std::unique_ptr<ClientDataSet::RowPacketWriter> writer; // lent to one set at a time
};

// What the gate keeps from one answer to the next: a save answers the same
// columns call after call, and an import asks two or three procedures in
// turn for each row, so the last few shapes are made once.
struct AnswerCache
{
    static constexpr size_t kept = 4;
    std::vector<std::unique_ptr<AnswerShape>> shapes; // the last used first

    AnswerShape &shapeOf(const std::vector<sql::Column> &in)
    {
        auto found = std::find_if(shapes.begin(), shapes.end(),
                                  [&in](const auto &shape) { return sameColumns(shape->server, in); });
        if (found == shapes.end()) {
            auto shape = std::make_unique<AnswerShape>();
            shape->server = in;
            for (const sql::Column &c : in)
                shape->columns.push_back(columnOf(c));
            shape->fields = fieldsOf(shape->columns);
            if (shapes.size() == kept)
                shapes.pop_back();
            shapes.insert(shapes.begin(), std::move(shape));
        } else if (found != shapes.begin()) {
            std::rotate(shapes.begin(), found, found + 1);
        }
        return *shapes.front();
    }
    const std::vector<Column> &columnsOf(const std::vector<sql::Column> &in) { return shapeOf(in).columns; }
    // A writer back from a finished packet, to the shape it was lent by if
    // that is still kept (a writer given the wrong fields starts afresh).
    void giveBack(const AnswerShape *lender, std::unique_ptr<ClientDataSet::RowPacketWriter> writer)
    {
        for (auto &shape : shapes)
            if (shape.get() == lender && !shape->writer)
                shape->writer = std::move(writer);
    }
};

// Rows of a result set after which its packet is written on a thread of its
// own: a save, a procedure's answer or a small folder never starts one.
constexpr qsizetype kPacketThreadRows = 5000;

// Writes the rows of each result set straight into its packet while the
// server reads them, so that a large view is never held as values. Past
// threadRows rows of a set, a thread writes them while this one reads on.
class PacketSink final : public sql::RowSink
{
public:
    // storage: bytes the first set's packet may be written over.
    PacketSink(QByteArray storage, AnswerCache &cache, RowPipeline &pipeline, qsizetype threadRows)
        : m_storage(std::move(storage)), m_cache(cache), m_pipeline(pipeline), m_threadRows(threadRows)
    {
    }
    // The writer thread is joined before the builders it writes into go.
    ~PacketSink() override { m_pipeline.stop(); }
    PacketSink(const PacketSink &) = delete;
    PacketSink &operator=(const PacketSink &) = delete;

    bool begin(const std::vector<sql::Column> &columns) override
    {
        m_pipeline.finish(); // the last set's rows are all in its packet
        m_rows = 0;
        AnswerShape &shape = m_cache.shapeOf(columns);
        m_builders.push_back(std::make_unique<PacketBuilder>(shape.fields, std::move(m_storage), std::move(shape.writer)));
        m_lenders.push_back(&shape);
        m_storage = QByteArray();
        return true;
    }
    void row(const std::vector<QVariant> &values) override { m_builders.back()->addRow(values.data(), values.size()); }
    // The cells as they were read: texts and dates go into the packet from
    // their stored bytes, with no QString or QDateTime made of them.
    bool takesCells() const override { return true; }
    void rowCells(const sql::CellView *cells, size_t count) override
    {
        if (m_pipeline.active()
            || (++m_rows > m_threadRows && m_pipeline.start(*m_builders.back(), m_lenders.back()->fields))) {
            m_pipeline.add(cells, count);
            return;
        }
        m_cells.resize(count);
        for (size_t i = 0; i < count; ++i) {
            const sql::CellView &in = cells[i];
            PacketCell &out = m_cells[i];
            switch (in.kind) {
            case sql::CellView::Null: out.kind = PacketCell::None; break;
            case sql::CellView::Int: out.kind = PacketCell::Int32; out.integer = in.integer; break;
            case sql::CellView::BigInt: out.kind = PacketCell::Int64; out.integer = in.integer; break;
            case sql::CellView::Double: out.kind = PacketCell::Real; out.real = in.real; break;
            case sql::CellView::Text:
                out.kind = PacketCell::Utf8;
                out.bytes = in.bytes;
                out.size = in.size;
                break;
            case sql::CellView::DateTime:
                out.kind = PacketCell::DateTime;
                out.bytes = in.bytes;
                out.size = in.size;
                break;
            case sql::CellView::Value: out.kind = PacketCell::Value; out.value = in.value; break;
            }
        }
        m_builders.back()->addCells(m_cells.data(), count);
    }

    // The packet of the next streamed set, in the order the sets came.
    void finishNext(ResultSet &set)
    {
        m_pipeline.finish();
        PacketBuilder &builder = *m_builders[m_taken];
        builder.finishInto(set);
        m_cache.giveBack(m_lenders[m_taken], builder.takeWriter());
        ++m_taken;
    }

private:
    QByteArray m_storage;
    AnswerCache &m_cache;
    std::vector<std::unique_ptr<PacketBuilder>> m_builders;
    std::vector<const AnswerShape *> m_lenders; // the shape each builder's writer came from
    std::vector<PacketCell> m_cells;
    size_t m_taken = 0;
    RowPipeline &m_pipeline;
    const qsizetype m_threadRows;
    qsizetype m_rows = 0; // of the set being read
};

// Hands the session's result sets to a sink for the time of one call.
class SinkInstalled
{
public:
    SinkInstalled(sql::Session &session, sql::RowSink *sink) : m_session(session) { m_session.setRowSink(sink); }
    ~SinkInstalled() { m_session.setRowSink(nullptr); }

private:
    sql::Session &m_session;
};

class EmbeddedGate final : public GateCore
{
public:
    EmbeddedGate() : GateCore(GatePolicy{}) {}

protected:
    RunResult backendConnect() override
    {
        m_session.reset();
        m_server.reset();
        if (loginInfo() && loginInfo()->Integrated)
            // Not a wrong password: a state of its own, so that the error text keeps the reason.
            return refuse(QStringLiteral("08004"), 18456,
                          QStringLiteral("Встроенная база данных не поддерживает вход с паролем Windows: войдите "
                                         "с именем пользователя и паролем."));

        bool given = false;
        const qlonglong threadRows = sourceAttribute(QStringLiteral("packetThreadRows")).toLongLong(&given);
        m_packetThreadRows = given && threadRows > 0 ? qsizetype(threadRows) : kPacketThreadRows;
        auto server = std::make_unique<sql::Server>(sourceAttribute(QStringLiteral("serviceDb")));
        const QDir dir(sourceAttribute(QStringLiteral("dataDir")));
        const QStringList catalogs = sourceAttribute(QStringLiteral("catalogs")).split(u';', Qt::SkipEmptyParts);
        if (catalogs.isEmpty())
            return refuse(QStringLiteral("08001"), 0, QStringLiteral("Не указаны каталоги встроенной базы данных"));
        for (const QString &raw : catalogs) {
            const QString name = raw.trimmed();
            const QString file = sql::demoCatalogFile(dir.absolutePath(), name);
            if (!QFile::exists(file))
                return refuse(QStringLiteral("08001"), 4060,
                              QStringLiteral("Файл базы данных %1 не найден").arg(QDir::toNativeSeparators(file)));
            QString error;
            if (!server->addCatalog(name, file, QString(), &error))
                return refuse(QStringLiteral("08001"), 4060, error);
        }
        auto session = std::make_unique<sql::Session>(*server);
        const TLoginInfo *login = loginInfo();
        const sql::Outcome out = session->login(login ? QString::fromUtf8(login->UserName) : QString(),
                                                login ? QString::fromUtf8(login->Password) : QString());
        if (!out.ok)
            return take(out);
        m_server = std::move(server);
        m_session = std::move(session);
        return RunResult{true, QString()};
    }

    bool backendConnected() const override { return m_session && m_session->isLoggedIn(); }

    void backendDisconnect() override
    {
        m_session.reset();
        m_server.reset();
    }

    RunResult backendRun(const QString &sql, bool wantRows, std::vector<ResultSet> &sets) override
    {
        if (!m_session)
            return notConnected();
        const bool stream = wantRows && packetsWanted();
        PacketSink sink(stream ? takeDataStorage() : QByteArray(), m_answers, m_pipeline, m_packetThreadRows);
        sql::Outcome out;
        {
            const SinkInstalled installed(*m_session, stream ? &sink : nullptr);
            out = m_session->execute(sql);
        }
        if (!out.ok)
            return take(out);
        if (wantRows)
            convert(out, sets, sink);
        return RunResult{true, QString()};
    }

    RunResult backendRunParams(const QString &sql, const std::vector<Param> &params, bool wantRows,
                               std::vector<ResultSet> &sets) override
    {
        if (!m_session)
            return notConnected();
        QStringList names;
        QVariantList values;
        for (const Param &p : params) {
            names << p.name;
            values << (p.isNull           ? QVariant(QMetaType::fromType<QByteArray>())
                       : p.value.isValid() ? p.value
                                           : QVariant(p.bytes));
        }
        const bool stream = wantRows && packetsWanted();
        PacketSink sink(stream ? takeDataStorage() : QByteArray(), m_answers, m_pipeline, m_packetThreadRows);
        sql::Outcome out;
        {
            const SinkInstalled installed(*m_session, stream ? &sink : nullptr);
            out = m_session->executeParams(sql, names, values);
        }
        if (!out.ok)
            return take(out);
        if (wantRows)
            convert(out, sets, sink);
        return RunResult{true, QString()};
    }

    RunResult backendBegin(int &level) override
    {
        std::vector<ResultSet> none;
        RunResult r = backendRun(QStringLiteral("begin tran"), false, none);
        level = m_session ? m_session->trancount() : 0;
        return r;
    }
    RunResult backendCommit() override
    {
        std::vector<ResultSet> none;
        return backendRun(QStringLiteral("commit"), false, none);
    }
    RunResult backendRollback() override
    {
        std::vector<ResultSet> none;
        return backendRun(QStringLiteral("rollback"), false, none);
    }

private:
    RunResult refuse(const QString &state, int native, const QString &message)
    {
        m_diags.push_back(Diag{state, native, message});
        return RunResult{false, message};
    }
    RunResult notConnected()
    {
        return refuse(QStringLiteral("08003"), 0, QStringLiteral("Нет соединения с базой данных"));
    }
    RunResult take(const sql::Outcome &out)
    {
        for (const sql::Diag &d : out.errors)
            m_diags.push_back(Diag{d.sqlState, d.nativeError, d.message});
        return RunResult{false, out.errors.empty() ? QString() : out.errors.front().message};
    }
    void convert(sql::Outcome &out, std::vector<ResultSet> &sets, PacketSink &sink)
    {
        for (sql::ResultSet &in : out.sets) {
            ResultSet set;
            set.columns = m_answers.columnsOf(in.columns);
            if (in.streamed)
                sink.finishNext(set);
            else
                set.rows = std::move(in.rows);
            sets.push_back(std::move(set));
        }
    }

    std::unique_ptr<sql::Server> m_server;
    std::unique_ptr<sql::Session> m_session;
    AnswerCache m_answers;
    RowPipeline m_pipeline; // its batches kept from one large answer to the next
    qsizetype m_packetThreadRows = kPacketThreadRows;
};

std::vector<std::unique_ptr<EmbeddedGate>> &liveGates()
{
    static std::vector<std::unique_ptr<EmbeddedGate>> gates;
    return gates;
}

} // namespace
} // namespace qv::gate

QV_EXPORT void AllocGate(IDbGate **Gate, const char *GuidText)
{
    using namespace qv::gate;
    if (!Gate)
        return;
    *Gate = nullptr;
    if (!GuidText || qvGuidToText(GateID_Embedded) != GuidText)
        return;
    try {
        liveGates().push_back(std::make_unique<EmbeddedGate>());
        *Gate = liveGates().back().get();
    } catch (...) {
        *Gate = nullptr;
    }
}
