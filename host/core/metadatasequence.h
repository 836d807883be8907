#pragma once
// The metadata calls of the start-up: twelve procedures of the service catalog
// in a fixed order, each reply read into the model. The first failing call
// stops the sequence; its statement is returned with the error for the error
// window.

#include "imagelist.h"
#include "metadata.h"
#include "qvextension.h"
#include "uservariables.h"

#include <QString>

#include <functional>
#include <memory>

namespace qv {

// Everything the start-up loads for the run.
struct ServiceMetadata {
    ImageList Images;
    std::unique_ptr<TqvVarTypes> VarTypes;
    UserVariables Variables;
    TUserInfo UserInfo;
    std::unique_ptr<TNodePrototype> Root;
    TQvReports Reports;
    TQvSrvCmds Commands;
    std::unique_ptr<TEntitys> Entities;
    std::unique_ptr<TEntRelations> Relations;
};

struct MetadataResult {
    bool ok = false;
    QString error; // the gate's error text, or why the reply could not be read
    QString sql;   // the statement that failed
};

class MetadataSequence
{
public:
    // Sends sql in open mode with rollback on failure; the reply packet's text
    // into packet, or false with the gate's error text.
    using RunQuery = std::function<bool(const QString &sql, QString &packet, QString &error)>;
    // A packet's rows; null with error when the text is not a packet.
    using ReadPacket = std::function<std::unique_ptr<RowSource>(const QString &packet, QString &error)>;
    // The splash's progress, 0..100; the window may process its events there.
    using Progress = std::function<void(int)>;

    MetadataSequence(RunQuery run, ReadPacket read, Progress progress);

    // The twelve calls "exec " + serviceDb + ".dbo." + procedure; progress 100
    // after the last one. The procedures in their order, for reference.
    MetadataResult Run(const QString &serviceDb, ServiceMetadata &out) const;

    static const char *const Procedures[12];

private:
    RunQuery m_run;
    ReadPacket m_read;
    Progress m_progress;
};

} // namespace qv
