#pragma once
// qv::ClientDataSet: a typed in-memory table with a cursor, a change log,
// savepoints, filters, indexes, clone cursors and XML data packets.
//
// Ownership and lifetime: the rows live in a store shared by a dataset and its
// clone cursors (cloneCursor); the store lives as long as any cursor on it. Each
// cursor keeps its own position, filter, index and status filter. A cursor
// notices changes made through another cursor the next time it is used.
// Views returned by textView() stay valid until the next change of the rows.
//
// Errors: operations that can fail return false and leave a Russian message in
// errorText(); the dataset is then as it was before the call.
//
// Data packet text (UTF-8 XML):
//   <?xml version="1.0" standalone="yes"?><DATAPACKET Version="2.0"><METADATA><FIELDS>
//   <FIELD attrname="name" fieldtype="string" WIDTH="20"/>...</FIELDS><PARAMS/></METADATA>
//   <ROWDATA><ROW name="..."/>...</ROWDATA></DATAPACKET>
// fieldtype (with SUBTYPE where shown): string (String), string SUBTYPE="FixedChar",
// string.uni (WideString), string SUBTYPE="Guid", i1, ui1, i2, ui2, i4, i4 SUBTYPE="Autoinc",
// ui4, i8, boolean, r8, r8 SUBTYPE="Money" (Currency), fixed with WIDTH=precision and
// DECIMALS=scale (BCD), date, time, dateTime, bin.hex SUBTYPE="Text" (Memo),
// bin.hex SUBTYPE="Binary" (Blob), bin.hex with WIDTH (Bytes); optional
// required="true" and readonly="true".
// Value texts: a Null is an absent attribute; text as it is (an empty text is a
// value; XML holds no control character but tab, LF and CR, so each other one
// goes as U+E000 followed by U+E000 + its code, and U+E000 itself as U+E000
// U+E020; a text holding NUL is refused by setValue); integers decimal; boolean TRUE/FALSE; floats the shortest exact text with
// "."; BCD fixed text with "."; date yyyymmdd ("20261214"); time hh:mm:sszzz
// ("10:30:05250" = 10:30:05.250); dateTime yyyymmddThh:mm:sszzz; binary as hex digits.
// A float that is not finite ("inf", "nan") is refused, in packets and by setValue.
// Saved packets carry the current rows (deleted ones left out) in natural order,
// without the change log and without calculated fields; a loaded packet starts
// with an empty change log. Attributes that name no field (RowState) are ignored.

#include "qv/fieldtype.h"
#include "qv/filterhook.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

namespace qv {

class ClientDataSet;
struct DataStore;

// Description of one field. size: characters for texts, bytes for Bytes, the
// number of decimals (scale) for BCD. precision: total digits of a BCD (at most 18).
struct Field
{
    Field() = default;
    Field(const QString &name, FieldType type, int size = 0, int precision = 0)
        : name(name), type(type), size(size), precision(precision)
    {
    }

    QString name;
    FieldType type = FieldType::String;
    int size = 0;
    int precision = 0;
    bool required = false;
    bool readOnly = false;
    QString displayFormat; // numbers: "### ### ##0.00"; dates: "dd.mm.yyyy"; boolean: "Да;Нет"
    // A calculated field is not stored: its value is this callback's result for
    // the row being read (the dataset passed in is positioned on that row).
    std::function<QVariant(const ClientDataSet &)> calculate;

    bool isCalculated() const { return bool(calculate); }
    int scale() const { return size; }
};

// A stable reference to a row: survives sorting, filtering and edits; invalid
// once the row is removed (merge of a deletion, savepoint restore, new load).
struct Bookmark
{
    quint32 row = 0xFFFFFFFFu;
    bool isValid() const { return row != 0xFFFFFFFFu; }
    friend bool operator==(Bookmark a, Bookmark b) { return a.row == b.row; }
};

enum class DataSetState { Inactive, Browse, Edit, Insert };
enum class UpdateStatus : quint8 { Unmodified = 0, Modified = 1, Inserted = 2, Deleted = 3 };

// Which update statuses a cursor shows (default: all but deleted rows).
enum StatusFilterFlag : quint8 {
    ShowUnmodified = 1,
    ShowModified = 2,
    ShowInserted = 4,
    ShowDeleted = 8,
    ShowCurrent = ShowUnmodified | ShowModified | ShowInserted,
};

enum FilterOption : quint8 { FilterCaseInsensitive = 1, FilterNoPartialCompare = 2 };
enum LocateOption : quint8 { LocateCaseInsensitive = 1, LocatePartialKey = 2 };
enum IndexOption : quint8 { IndexDescending = 1, IndexCaseInsensitive = 2 };

struct IndexDef
{
    QString name;
    QString fields;     // "a;b;c"
    QString descFields; // the subset sorted descending, "b;"
    quint8 options = 0; // IndexOption
};

class ClientDataSet
{
public:
    ClientDataSet();
    ~ClientDataSet();
    ClientDataSet(const ClientDataSet &) = delete;
    ClientDataSet &operator=(const ClientDataSet &) = delete;

    // One compiler for filter texts per process, registered by the expression library.
    static void setFilterCompiler(FilterCompiler compiler);

    // ---- structure and life
    // Opens an empty dataset with these fields (or the last definitions given).
    bool createDataSet(const QList<Field> &fields);
    bool createDataSet();
    void close();                                   // keeps the field definitions
    bool isActive() const;
    const QList<Field> &fieldDefs() const;          // also while closed
    int fieldCount() const;
    const Field &field(int index) const;
    int fieldIndex(QStringView name) const;         // case-insensitive; -1 if none
    // Makes this dataset a second cursor on source's rows. keepSettings copies the
    // filter, index and status filter, and starts from the rows the source shows
    // when it has seen every change of them (no row is filtered again); otherwise
    // the cursor starts unfiltered in natural order.
    void cloneCursor(const ClientDataSet &source, bool keepSettings = false);
    QString errorText() const;

    // ---- data packets
    // Replaces fields and rows; refuses malformed text, changing nothing. The new rows
    // start with an empty change log and no index; clones stay on the old rows.
    bool loadPacket(const QByteArray &utf8);
    QByteArray packet() const;                      // all current rows
    QByteArray recordPacket() const;                // the current record only
    QByteArray packetOf(const QList<Bookmark> &rows) const; // these rows, in the given order
    QByteArray metadataPacket() const;              // fields, no rows
    // The packet of these rows, built straight from their values (a null
    // QVariant is Null) without opening a dataset: how result sets become
    // packets. A value that does not fit its field fails the call.
    static bool packetOfRows(const QList<Field> &fields, const std::vector<std::vector<QVariant>> &rows,
                             QByteArray *packet, QString *error);
    // packetOfRows one row at a time, for rows that are never all held at once.
    class RowPacketWriter;
    // A packet text handed out by somebody else (a gate), kept as one's own:
    // the copy of a large view's packet is made in memory that takes it fast.
    // Null gives an empty text.
    static QByteArray packetCopy(const char *text);

    // ---- cursor
    int recordCount() const;                        // visible rows
    std::vector<Bookmark> visibleRows() const;      // their bookmarks, in the order shown
    // Changes with every change of the rows this cursor reads (a value, a row
    // added or removed, other rows loaded); equal stamps, even of two datasets,
    // mean the same rows holding the same values. 0 while closed.
    quint64 rowsStamp() const;
    // Changes with every change of this cursor's filter, index or status
    // filter: with rowsStamp equal too, the cursor shows the rows it showed.
    quint64 settingsStamp() const;
    int recNo() const;                              // 1-based; 0 when there is no current row
    bool setRecNo(int recNo);
    void first();
    void last();
    void next();
    void prior();
    bool bof() const;
    bool eof() const;
    bool isEmpty() const;
    Bookmark bookmark() const;
    bool bookmarkValid(Bookmark bm) const;          // the row exists and this cursor shows it
    bool gotoBookmark(Bookmark bm);

    // ---- reading the current record (the edit buffer while editing)
    // Typed value per fieldtype.h: QString for texts and GUIDs, QByteArray for binaries,
    // int (8 to 32 bits, autoincrement), qlonglong (LongWord, LargeInt), bool, double
    // (Float, Currency, BCD: decimalText() keeps every digit), QDate, QTime, QDateTime.
    QVariant value(int field) const;
    QVariant value(QStringView name) const;         // Empty for an unknown name
    bool isNull(int field) const;                   // Null or Empty
    QString text(int field) const;                  // plain text: decimal comma, dd.mm.yyyy
    QString displayText(int field) const;           // text through the field's display format
    QString decimalText(int field) const;           // exact fixed text with "." (BCD scale kept)
    QStringView textView(int field) const;          // text fields only, no copy; see lifetime above
    // The plain text of text(), made without a QString of its own where it can
    // be: a text field's characters in place, a number, date or time written
    // over scratch (whose room serves the next row). Valid until the next
    // change of the rows or of scratch. A search reads every row through here.
    QStringView plainTextView(int field, QString &scratch) const;
    // Every character the field's plain text can hold: the digits and marks
    // of its integers, dates and times. Null where any may occur (texts,
    // fractions, calculated fields): a search for a text with a character
    // outside it finds no row without reading one.
    QStringView plainTextCharacters(int field) const;
    QVariant oldValue(int field) const;             // the value before the first unmerged change
    UpdateStatus updateStatus() const;

    // ---- editing
    DataSetState state() const;
    bool edit();        // on an empty dataset it inserts a row
    bool insert();      // a new row before the current one
    bool append();      // a new row at the end
    // Stores the edit buffer. Leaving the row (first, next, setRecNo,
    // gotoBookmark, locate, another insert ...) posts it too, except a row
    // inserted and never given a value (other than the defaults afterInsert
    // sets): that one is dropped, as cancel() does.
    bool post();
    void cancel();
    // What leaving the row does, for a caller that finishes editing without
    // moving: a new row never given a value is dropped, anything else posted.
    bool leaveRow();
    // While inserting: the 1-based position the new row is shown at among the
    // visible rows (count + 1 at the end); 0 in any other state.
    int insertRecNo() const;
    bool remove();      // deletes the current row (kept in the log until merged)
    bool setValue(int field, const QVariant &value);
    bool setValue(QStringView name, const QVariant &value);
    // Assigns every field of source's current record whose name this dataset also has.
    bool copyFieldsFrom(const ClientDataSet &source);

    // ---- change log
    int changeCount() const;                        // logged changes since the last merge
    void mergeChangeLog();
    int savePoint() const;
    bool restoreSavePoint(int savePoint);           // takes back every change made after it
    quint8 statusFilter() const;
    void setStatusFilter(quint8 flags);

    // ---- filter and search
    bool setFilterText(const QString &expr);        // "" removes the expression
    QString filterText() const;
    void setFilterCallback(std::function<bool(const ClientDataSet &)> accept);
    void setFilterOptions(quint8 options);
    quint8 filterOptions() const;
    void setFiltered(bool on);
    // setFiltered(true) after the caller made the filter stricter (a search
    // text grown by a key): no row hidden now can pass, so only the rows shown
    // are asked again, in their order. Where the rows, the index or the filter
    // setting changed since they were shown, every row is asked, as
    // setFiltered(true) does. Either way the cursor goes to the first row.
    void narrowFilter();
    bool filtered() const;
    void refresh();                                 // re-applies filter and index
    bool locate(const QString &fields, const QVariantList &values, quint8 options = 0);
    bool addIndex(const IndexDef &def);
    bool deleteIndex(const QString &name);
    bool hasIndex(const QString &name) const;
    QList<IndexDef> indexDefs() const;
    bool setIndexName(const QString &name);         // "" for natural order
    QString indexName() const;
    QVariant sum(int field) const;                  // over the visible rows; Null when none has a value

    // ---- events (set by the owner; each gets the dataset that fires it)
    struct Events
    {
        std::function<void(ClientDataSet &)> afterInsert;   // a new row is in the edit buffer
        std::function<bool(ClientDataSet &)> beforePost;    // false stops the post
        std::function<void(ClientDataSet &)> afterPost;
        std::function<void(ClientDataSet &)> afterCancel;
        std::function<void(ClientDataSet &)> afterDelete;
        std::function<void(ClientDataSet &)> afterScroll;
        std::function<void(ClientDataSet &)> stateChange;
        std::function<void(ClientDataSet &, int field)> fieldChange;
        // The rows this cursor shows changed, or may have: a row added (the
        // new row of an insert as well), posted, dropped or restored, other
        // rows loaded, the filter, index or status filter changed. Fired by
        // this dataset's own calls, after the change.
        std::function<void(ClientDataSet &)> rowsChange;
        // The dataset is being destroyed (fired first in its destructor, while
        // it is still whole): whoever keeps its address lets go of it here.
        std::function<void(ClientDataSet &)> destroying;
    };
    Events &events();

    // Bytes held by the rows (all cursors' share), for memory budgets.
    std::size_t memoryUsage() const;

private:
    class RowView;
    friend class RowView;
    friend struct PacketIo;

    bool fail(const QString &message) const;
    bool compileFilter(const std::shared_ptr<DataStore> &store, std::unique_ptr<FilterPredicate> *out) const;
    void ensureView() const;
    void rebuildView(quint32 keepRow) const;
    bool rowPasses(quint32 row) const;
    quint32 currentRow() const;
    bool hasCurrent() const;
    void setState(DataSetState s);
    void scrolled();
    void rowsChanged();
    void settingsChanged(); // the filter, index or status filter; tells rowsChanged()
    void resetCursor(std::vector<quint32> *view = nullptr); // taken as the current view when given
    bool startInsert(bool atEnd);
    QVariant rawValue(int field) const;
    QString cellText(int field, bool display) const;

    std::shared_ptr<DataStore> m_store;
    QList<Field> m_defs;

    mutable std::vector<quint32> m_view;
    mutable quint64 m_viewVersion = 0;
    mutable int m_pos = 0;
    mutable bool m_bof = true;
    mutable bool m_eof = true;
    mutable quint32 m_evalRow = 0xFFFFFFFFu; // row read while filtering or calculating

    DataSetState m_state = DataSetState::Inactive;
    std::vector<QVariant> m_buf;
    quint32 m_editRow = 0xFFFFFFFFu;
    quint32 m_insertBefore = 0xFFFFFFFFu;
    bool m_insertAtEnd = false;
    bool m_modified = false; // a value was set since the edit or insert began

    QString m_filterText;
    std::unique_ptr<FilterPredicate> m_predicate;
    std::function<bool(const ClientDataSet &)> m_filterFn;
    quint8 m_filterOptions = 0;
    bool m_filtered = false;
    mutable bool m_viewFiltered = false; // the rows shown were read through the filter
    quint8 m_statusFilter = ShowCurrent;
    QString m_indexName;
    quint64 m_settingsStamp = 0;

    Events m_events;
    mutable QString m_error;
};

// A value for RowPacketWriter::addCells in the form a reader holds it, so
// that it is written without a QVariant made of it first. Each kind stands for
// one QVariant, and the packet is the one addRow writes for that value:
//   None      Null (no attribute);
//   Int32     an int; Int64 a qlonglong; Real a double;
//   Utf8      a QString given as its UTF-8 bytes (invalid ones as QString::fromUtf8 reads them);
//   DateTime  a local QDateTime given as its valid text "yyyy-MM-dd hh:mm:ss";
//   Value     the QVariant itself.
struct PacketCell
{
    enum Kind : quint8 { None, Int32, Int64, Real, Utf8, DateTime, Value };
    Kind kind = None;
    qint64 integer = 0;
    double real = 0;
    const char *bytes = nullptr;
    qsizetype size = 0;
    const QVariant *value = nullptr;
};

// Writes the packet packetOfRows writes, taking the rows one at a time.
class ClientDataSet::RowPacketWriter
{
public:
    RowPacketWriter();
    ~RowPacketWriter();
    RowPacketWriter(const RowPacketWriter &) = delete;
    RowPacketWriter &operator=(const RowPacketWriter &) = delete;

    // Starts a packet of these fields; false with a message when a dataset
    // would refuse them. expectedRows only sizes the first buffer; storage,
    // when given, is written over (the bytes of a packet no longer needed).
    bool start(const QList<Field> &fields, qsizetype expectedRows, QString *error, QByteArray storage = {});
    // One row of values in field order (missing ones are Empty); false with a
    // message when a value does not fit its field.
    bool addRow(const QVariant *values, qsizetype count, QString *error);
    // The same row given as cells.
    bool addCells(const PacketCell *cells, qsizetype count, QString *error);
    // The packet; the writer is empty afterwards.
    QByteArray finish();
    // Bytes the rows can still take before the packet's buffer grows, and room
    // made for more: a caller that writes the rows on another thread makes it
    // from its own, so that the large block comes from that thread's heap.
    qsizetype spare() const;
    void reserve(qsizetype bytes);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace qv
