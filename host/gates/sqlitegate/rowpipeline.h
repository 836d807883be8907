#pragma once
// The packet of a large result set written on a thread of its own while the
// calling thread goes on reading the rows: each row is copied (its texts'
// bytes and its values with it) into a batch, and one writer thread writes
// the batches, in the order they came, through the same PacketBuilder the
// calling thread would have used. The packet is the same byte for byte.

#include "gatecore.h"
#include "qvSqlServer.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace qv::gate {

class RowPipeline
{
public:
    RowPipeline();
    RowPipeline(const RowPipeline &) = delete;
    RowPipeline &operator=(const RowPipeline &) = delete;
    ~RowPipeline();
    // Stops the writer, dropping what it has not written, and joins it; the
    // batches stay for the next answer. Called before the builders go.
    void stop();

    // The rows to come go to builder (whose fields are fields) through the
    // writer thread, started if it is not; false when no thread can be had,
    // and the caller writes them itself. Only while no other set's rows are
    // under way.
    bool start(PacketBuilder &builder, const QList<qv::Field> &fields);
    bool active() const { return m_builder != nullptr; }
    // One row, copied: the cells need not outlive the call.
    void add(const sql::CellView *cells, size_t count);
    // Waits until every row handed over is in its packet, and ends the set:
    // its builder is the caller's again. What the writer threw is thrown here.
    void finish();

private:
    struct Batch;

    Batch *freeBatch(std::unique_lock<std::mutex> &lock);
    void handOver();
    void serveRoom();
    void run();
    void write(Batch &batch);

    // The calling thread's side.
    PacketBuilder *m_builder = nullptr;
    qsizetype m_rowBound = 0; // packet bytes a row takes at most besides its texts
    Batch *m_filling = nullptr;

    std::mutex m_mutex;
    std::condition_variable m_toWriter;
    std::condition_variable m_toReader;
    std::vector<std::unique_ptr<Batch>> m_batches; // every batch, filled or not
    std::deque<Batch *> m_queued;                  // the writer's, in order; the front one is being written
    std::vector<Batch *> m_free;
    PacketBuilder *m_roomFor = nullptr; // the writer waits for room for m_roomWanted bytes more
    qsizetype m_roomWanted = 0;
    bool m_stopping = false;
    std::exception_ptr m_thrown; // the writer's; the batches after it are dropped
    std::thread m_thread;
};

} // namespace qv::gate
