#include "rowpipeline.h"

#include <algorithm>
#include <cstring>

namespace qv::gate {

namespace {

// About a thousand rows of twenty columns a batch: few enough hand-overs that
// waking the writer costs nothing to speak of, small enough to stay in cache.
constexpr size_t kBatchCells = 16384;
// One being filled, the others written or waiting: what the rows take in
// memory besides the packet, whatever the size of the answer.
constexpr size_t kBatches = 4;
// What writing a cell may ask room for besides its text's escapes: the
// attribute's start and the slack its copy needs, a number or a date, the quote.
constexpr qsizetype kCellRoom = 32 + 64 + 1;
// A stored date and time: "yyyy-MM-dd hh:mm:ss".
constexpr qsizetype kDateTimeText = 19;
// Each UTF-16 unit or byte of a text is six bytes at most once escaped.
constexpr qsizetype kEscaped = 6;
// A unit of a field's name is seven in a row's attribute name ("_xHHHH_").
constexpr qsizetype kNameUnit = 7;

qsizetype valueRoom(const QVariant &v)
{
    if (v.typeId() == QMetaType::QString)
        return kEscaped * static_cast<const QString *>(v.constData())->size();
    if (v.typeId() == QMetaType::QByteArray)
        return kEscaped * static_cast<const QByteArray *>(v.constData())->size();
    return 0;
}

} // namespace

struct RowPipeline::Batch
{
    PacketBuilder *builder = nullptr;
    size_t width = 0;
    std::vector<PacketCell> cells; // the rows' cells; a text's bytes given by offset until written
    size_t used = 0;
    std::unique_ptr<char[]> bytes; // the texts' and dates' bytes
    qsizetype bytesUsed = 0;
    qsizetype bytesCapacity = 0;
    std::vector<QVariant> values; // the Value cells', by index
    qsizetype bound = 0;          // packet bytes the rows can take at most

    void clear()
    {
        used = 0;
        bytesUsed = 0;
        values.clear();
        bound = 0;
    }
    // Copies n bytes; where they are.
    qsizetype keep(const char *p, qsizetype n)
    {
        makeRoom(n);
        if (n > 0)
            std::memcpy(bytes.get() + bytesUsed, p, size_t(n));
        const qsizetype at = bytesUsed;
        bytesUsed += n;
        return at;
    }
    // The same for N bytes: a copy of a known width needs no library call.
    template <qsizetype N>
    qsizetype keep(const char *p)
    {
        makeRoom(N);
        std::memcpy(bytes.get() + bytesUsed, p, size_t(N));
        const qsizetype at = bytesUsed;
        bytesUsed += N;
        return at;
    }
    void makeRoom(qsizetype n)
    {
        // Never a null pointer, even for no bytes: an empty text is not a null one.
        if (bytes && bytesCapacity - bytesUsed >= n)
            return;
        const qsizetype capacity = std::max(bytesCapacity * 2, bytesUsed + n + (qsizetype(1) << 16));
        std::unique_ptr<char[]> grown(new char[size_t(capacity)]);
        if (bytesUsed > 0)
            std::memcpy(grown.get(), bytes.get(), size_t(bytesUsed));
        bytes = std::move(grown);
        bytesCapacity = capacity;
    }
};

RowPipeline::RowPipeline() = default;

RowPipeline::~RowPipeline()
{
    stop();
}

void RowPipeline::stop()
{
    if (m_thread.joinable()) {
        {
            const std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_toWriter.notify_one();
        m_thread.join();
    }
    // Everything is this thread's again.
    m_stopping = false;
    m_builder = nullptr;
    if (m_filling)
        m_free.push_back(m_filling);
    m_filling = nullptr;
    m_free.insert(m_free.end(), m_queued.begin(), m_queued.end());
    m_queued.clear();
    m_roomFor = nullptr;
    m_roomWanted = 0;
    m_thrown = nullptr;
}

bool RowPipeline::start(PacketBuilder &builder, const QList<Field> &fields)
{
    if (!m_thread.joinable()) {
        try {
            m_thread = std::thread([this] {
                try {
                    run();
                } catch (...) {
                    // Nothing leaves the thread: what it left unwritten is dropped
                    // and the reader hears of it.
                    const std::lock_guard lock(m_mutex);
                    if (!m_thrown)
                        m_thrown = std::current_exception();
                    m_free.insert(m_free.end(), m_queued.begin(), m_queued.end());
                    m_queued.clear();
                    m_roomFor = nullptr;
                    m_toReader.notify_one();
                }
            });
        } catch (...) {
            return false;
        }
    }
    m_builder = &builder;
    m_rowBound = 8; // "<ROW" and "/>"
    for (const Field &f : fields)
        m_rowBound += kNameUnit * f.name.size() + 3 + kCellRoom; // ' name="'
    return true;
}

RowPipeline::Batch *RowPipeline::freeBatch(std::unique_lock<std::mutex> &lock)
{
    for (;;) {
        if (m_thrown)
            std::rethrow_exception(m_thrown);
        if (!m_free.empty()) {
            Batch *batch = m_free.back();
            m_free.pop_back();
            batch->clear(); // the values go on this thread, which made them
            return batch;
        }
        if (m_batches.size() < kBatches) {
            auto batch = std::make_unique<Batch>();
            batch->cells.resize(kBatchCells);
            m_batches.push_back(std::move(batch));
            return m_batches.back().get();
        }
        serveRoom();
        m_toReader.wait(lock);
    }
}

void RowPipeline::add(const sql::CellView *cells, size_t count)
{
    if (m_filling && m_filling->width != count)
        handOver(); // never within one set; a batch holds rows of one width
    if (!m_filling) {
        std::unique_lock lock(m_mutex);
        m_filling = freeBatch(lock);
        m_filling->builder = m_builder;
        m_filling->width = count;
        if (m_filling->cells.size() < count)
            m_filling->cells.resize(count);
    }
    Batch &batch = *m_filling;
    PacketCell *out = batch.cells.data() + batch.used;
    qsizetype bound = m_rowBound;
    for (size_t i = 0; i < count; ++i) {
        const sql::CellView &in = cells[i];
        PacketCell &cell = out[i];
        switch (in.kind) {
        case sql::CellView::Null: cell.kind = PacketCell::None; break;
        case sql::CellView::Int: cell.kind = PacketCell::Int32; cell.integer = in.integer; break;
        case sql::CellView::BigInt: cell.kind = PacketCell::Int64; cell.integer = in.integer; break;
        case sql::CellView::Double: cell.kind = PacketCell::Real; cell.real = in.real; break;
        case sql::CellView::Text:
            cell.kind = PacketCell::Utf8;
            cell.integer = batch.keep(in.bytes, in.size);
            cell.size = in.size;
            bound += kEscaped * in.size;
            break;
        case sql::CellView::DateTime: // "yyyy-MM-dd hh:mm:ss", copied at its fixed width
            cell.kind = PacketCell::DateTime;
            cell.integer = in.size == kDateTimeText ? batch.keep<kDateTimeText>(in.bytes) : batch.keep(in.bytes, in.size);
            cell.size = in.size;
            bound += in.size;
            break;
        case sql::CellView::Value:
            cell.kind = PacketCell::Value;
            cell.integer = qint64(batch.values.size());
            batch.values.push_back(in.value ? *in.value : QVariant());
            bound += valueRoom(batch.values.back());
            break;
        }
    }
    batch.used += count;
    batch.bound += bound;
    if (batch.used + count > batch.cells.size())
        handOver();
}

void RowPipeline::handOver()
{
    {
        const std::lock_guard lock(m_mutex);
        if (m_thrown) {
            // The rows after what the writer threw on are not written: the
            // set fails as it would have on this thread.
            m_free.push_back(m_filling);
            m_filling = nullptr;
            std::rethrow_exception(m_thrown);
        }
        m_queued.push_back(m_filling);
        m_filling = nullptr;
        serveRoom();
    }
    m_toWriter.notify_one();
}

void RowPipeline::serveRoom()
{
    // The writer waits meanwhile: the packet's buffer is this thread's to grow.
    if (!m_roomFor)
        return;
    m_roomFor->reserveBytes(m_roomWanted);
    m_roomFor = nullptr;
    m_roomWanted = 0;
    m_toWriter.notify_one();
}

void RowPipeline::finish()
{
    if (!m_builder)
        return;
    m_builder = nullptr;
    if (m_filling && m_filling->used == 0) {
        const std::lock_guard lock(m_mutex);
        m_free.push_back(m_filling);
        m_filling = nullptr;
    }
    if (m_filling)
        handOver();
    std::unique_lock lock(m_mutex);
    for (;;) {
        serveRoom();
        if (m_queued.empty())
            break;
        m_toReader.wait(lock);
    }
    if (m_thrown) {
        const std::exception_ptr thrown = std::exchange(m_thrown, nullptr);
        std::rethrow_exception(thrown);
    }
}

void RowPipeline::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_toWriter.wait(lock, [this] { return m_stopping || !m_queued.empty(); });
        if (m_stopping)
            return;
        Batch *batch = m_queued.front();
        if (!m_thrown) {
            PacketBuilder &builder = *batch->builder;
            if (!builder.failed() && builder.spareBytes() < batch->bound) {
                m_roomFor = &builder;
                m_roomWanted = batch->bound;
                m_toReader.notify_one();
                m_toWriter.wait(lock, [this] { return m_stopping || !m_roomFor; });
                if (m_stopping)
                    return;
            }
            lock.unlock();
            std::exception_ptr thrown;
            try {
                write(*batch);
            } catch (...) {
                thrown = std::current_exception();
            }
            lock.lock();
            if (thrown)
                m_thrown = thrown;
        }
        m_queued.pop_front();
        m_free.push_back(batch);
        m_toReader.notify_one();
    }
}

void RowPipeline::write(Batch &batch)
{
    PacketBuilder &builder = *batch.builder;
    const size_t width = batch.width;
    for (size_t at = 0; at < batch.used && !builder.failed(); at += width) {
        PacketCell *row = batch.cells.data() + at;
        for (size_t i = 0; i < width; ++i) {
            PacketCell &cell = row[i];
            if (cell.kind == PacketCell::Utf8 || cell.kind == PacketCell::DateTime)
                cell.bytes = batch.bytes.get() + cell.integer;
            else if (cell.kind == PacketCell::Value)
                cell.value = &batch.values[size_t(cell.integer)];
        }
        builder.addCells(row, width);
    }
}

} // namespace qv::gate
