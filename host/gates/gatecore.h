#pragma once
// The behaviour every data gate shares: the buffers it hands texts out of, the
// transaction texts, the clean-up of open transactions after a failure, the
// error HTML, and the packets made from a back end's result sets. A concrete
// gate supplies only the back end: connecting and running one statement.

#include "qvGate.h"
#include "resultset.h"

#include "qv/clientdataset.h"

#include <QByteArray>
#include <QStringList>

#include <memory>
#include <vector>

namespace qv::gate {

// A text handed out across the gate interface. A copied text reallocates it
// (so earlier pointers die) only when the text plus its NUL no longer fits.
// A large text handed over by move (a packet of a whole view) is kept as it
// is, without a copy: then the buffer becomes that text's size.
class TextBuffer
{
public:
    explicit TextBuffer(size_t capacity = 1024);
    const char *set(const QByteArray &text);
    const char *set(QByteArray &&text);
    const char *clear() { return set(QByteArray()); }
    // Gives up the bytes (the buffer holds an empty text afterwards).
    QByteArray release();
    // Gives up a large text kept as it was moved in, as exactly that text;
    // empty, with the buffer as it was, for a small one or a text copied into
    // the buffer's own bytes.
    QByteArray take();
    const char *data() const { return m_bytes.constData(); }
    size_t capacity() const { return m_capacity; }

    // From this size on a moved text is kept rather than copied.
    static constexpr size_t kKeepMovedFrom = 64 * 1024;

private:
    QByteArray m_bytes; // the text and its NUL, then whatever an earlier longer text left
    size_t m_capacity;
    bool m_kept = false; // m_bytes is a moved text as it came, nothing after its NUL
};

enum class ErrorStyle {
    Ado, // state, native error, description; a failed log-in gets the fixed Russian text
    Bde, // engine code and native error, each followed by "&nbsp;"
};

// "<p>message</p>" followed by the table of the connection's errors, if any.
QByteArray errorHtml(const QString &message, const std::vector<Diag> &diags, ErrorStyle style);

// Names a packet can hold: an unnamed column becomes COLUMN<n>, a repeated one
// <name>_<n>, n counting up from 1 until the name is free.
QStringList uniqueColumnNames(const std::vector<Column> &columns);

// The data packet of one result set. Identity columns carry SUBTYPE="Autoinc".
// A value that does not fit its column throws std::runtime_error.
QByteArray packetOf(const ResultSet &set);
// The same, moving a packet the back end already wrote out of the set.
QByteArray packetOf(ResultSet &&set);

// The packet fields of a result's columns (unique names, packet types).
QList<qv::Field> fieldsOf(const std::vector<Column> &columns);

// The packet of a result set whose rows come one at a time, as packetOf
// writes it for the rows held in a result set.
class PacketBuilder
{
public:
    // storage: bytes to write the packet over (see GateCore::takeDataStorage).
    // writer: one used before, whose start for the same columns is cheaper.
    explicit PacketBuilder(const std::vector<Column> &columns, QByteArray storage = {},
                           std::unique_ptr<ClientDataSet::RowPacketWriter> writer = {});
    // The same, for the fields fieldsOf gives for the columns.
    PacketBuilder(const QList<qv::Field> &fields, QByteArray storage,
                  std::unique_ptr<ClientDataSet::RowPacketWriter> writer);
    ~PacketBuilder();
    void addRow(const QVariant *values, size_t count);
    void addCells(const PacketCell *cells, size_t count);
    bool failed() const { return !m_error.isEmpty(); }
    // See RowPacketWriter::spare and reserve.
    qsizetype spareBytes() const { return m_writer->spare(); }
    void reserveBytes(qsizetype bytes) { m_writer->reserve(bytes); }
    // Moves the packet, or the reason it could not be made, into set.
    void finishInto(ResultSet &set);
    // The writer, for the next builder, once the packet is finished.
    std::unique_ptr<ClientDataSet::RowPacketWriter> takeWriter() { return std::move(m_writer); }

private:
    std::unique_ptr<ClientDataSet::RowPacketWriter> m_writer;
    QString m_error;
};

// Drops the attributes that mark fields read-only or auto-incremented, so the
// client datasets that load the packet can edit every column.
QByteArray stripPacketAttributes(QByteArray packet);

// Marks the fields of the set's row-identifier columns hidden="true" in its packet.
QByteArray markRowIdFields(QByteArray packet, const ResultSet &set);

// One ":name" parameter marker of a statement: where it stands and its name.
struct ParamMarker {
    qsizetype start = 0; // the colon
    qsizetype end = 0;   // one past the name
    QString name;
};
// Every marker outside quotes, in order of appearance.
std::vector<ParamMarker> parameterMarkers(const QString &sql);
// The markers' names, each once, in order of first appearance.
QStringList statementParameters(const QString &sql);

struct GatePolicy {
    bool multiRecordset = true;   // ExecuteMulti / ExecuteParams work
    bool transactionTexts = true; // "begin tran", "commit", "rollback" run as connection transactions
    const char *engineName = "ADO";
    ErrorStyle errorStyle = ErrorStyle::Ado;
    bool executeStripsAttributes = false; // Execute's packet loses readonly / Autoinc as the others do
};

class GateCore : public IDbGate, public IDbGateData
{
public:
    explicit GateCore(GatePolicy policy);
    virtual ~GateCore();

    int32_t QueryInterface(const TGUID &iid, void **obj) override;
    // The gate lives as long as its owner keeps it; counting is a no-op.
    int32_t AddRef() override { return 1; }
    int32_t Release() override { return 1; }

    void SetLoginInfo(const TLoginInfo *Info) override;
    void SetConnectionXml(const char *Xml) override;
    bool IsConnected() override;
    bool SupportsMultiRecordset() override { return m_policy.multiRecordset; }
    bool Connect(const char *&ErrorText) override;
    bool Disconnect() override;
    bool Execute(const char *SQL, const char *&Data, const char *&ErrorText, uint8_t Mode,
                 bool RollbackOnFail) override;
    bool ExecuteMulti(const char *SQL, const char *const *&Packets, int32_t &Count, const char *&ErrorText,
                      bool Reserved) override;
    bool ExecuteParams(const char *SQL, const char *ParamNames, const QVariant &Params, const char *&Data,
                       const char *&ErrorText, uint8_t Mode, bool RollbackOnFail) override;
    // A large packet goes to the caller as it is; a small text stays (the
    // caller's copy is cheap, and the buffer is kept for the next one).
    bool TakeData(const char *Data, QByteArray &Bytes) override;

    // The most rounds of "rollback" the clean-up sends after a failure; a
    // server that never reports 0 must not hang the program.
    static constexpr int kMaxRollbackRounds = 32;

    // A statement's outcome as the back end reports it.
    struct RunResult {
        bool ok = false;
        QString message; // the database error's message on failure
    };
    struct Param {
        QString name;
        bool isNull = false;
        QByteArray bytes;
        // The value as the caller gave it where it is no byte array: a date
        // (QDate, QDateTime), a number or a text, for a back end that binds
        // values by their type; invalid for bytes and null.
        QVariant value;
    };


protected:
    // True while a statement runs whose result sets become packets: a back
    // end may then hand them over as packets (ResultSet::packet) already.
    bool packetsWanted() const { return m_packetsWanted; }
    // While Execute or ExecuteParams runs: the bytes of the text the last of
    // them handed out, which this call ends anyway, for the new packet to be
    // written over (or, when that text was taken over and the statement is the
    // same again, room for a packet of its size); empty at any other time.
    QByteArray takeDataStorage();
    // The data source element's attribute, as the configuration gave it.
    QString sourceAttribute(const QString &name) const;
    const TLoginInfo *loginInfo() const { return m_login; }
    // The connection's error collection: what its last operation reported.
    std::vector<Diag> m_diags;

    virtual RunResult backendConnect() = 0;
    virtual bool backendConnected() const = 0;
    virtual void backendDisconnect() = 0;
    // Runs one statement; with wantRows its result sets are appended to sets.
    virtual RunResult backendRun(const QString &sql, bool wantRows, std::vector<ResultSet> &sets) = 0;
    virtual RunResult backendRunParams(const QString &sql, const std::vector<Param> &params, bool wantRows,
                                       std::vector<ResultSet> &sets);
    // Connection transactions; a back end that nests them counts like the server.
    virtual RunResult backendBegin(int &level) = 0;
    virtual RunResult backendCommit() = 0;
    virtual RunResult backendRollback() = 0;

private:
    bool runCore(const QString &sql, uint8_t mode, std::vector<ResultSet> &sets);
    void rollbackOpenTransactions();
    void setError(const QString &message);
    // The reply packet of a set (row ids marked, read-only marks stripped when
    // asked); false with the reason as the gate's error when it cannot be made.
    bool replyPacket(ResultSet &set, bool strip, QByteArray *packet);

    GatePolicy m_policy;
    bool m_packetsWanted = false;
    bool m_dataWanted = false; // the packet goes to m_data
    const TLoginInfo *m_login = nullptr;
    QByteArray m_sourceXml;
    QMap<QString, QString> m_sourceAttributes;
    TextBuffer m_data;
    QString m_statement; // the statement of the last Execute (while it runs, the one running)
    // The statement whose packet was last taken over, and that packet's size.
    struct Taken {
        QString statement;
        qsizetype size = 0;
    } m_taken;
    TextBuffer m_error;
    std::vector<std::unique_ptr<TextBuffer>> m_packets;
    std::vector<const char *> m_packetAddresses;
};

} // namespace qv::gate
