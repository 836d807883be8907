/*
 * Runs the twelve start-up procedures in order and fills a ServiceMetadata. Each pass builds the
 * exec statement, sends it through the run callback, turns the reply into rows with the read
 * callback and hands them to that step's loader. The first failure returns with the statement and
 * its error. The steps share out, so later loaders read what earlier ones built.
 */
#include "metadatasequence.h"

namespace qv {

const char *const MetadataSequence::Procedures[12] = {
    "qvImages_list",       "qvVarTypes_list", "getUserVariables", "getUserInfo",
    "getUserFolders",      "getUserFolderColumns", "getUserReports", "getUserCommands",
    "dmEntity_list",       "dmEntityParm_list",    "dmRelation_list", "dmRelationParm_list",
};

MetadataSequence::MetadataSequence(RunQuery run, ReadPacket read, Progress progress)
    : m_run(std::move(run)), m_read(std::move(read)), m_progress(std::move(progress))
{
}

MetadataResult MetadataSequence::Run(const QString &serviceDb, ServiceMetadata &out) const
{
    using Load = std::function<bool(const RowSource &, QString &)>;
    struct Step {
        Load load;
        int progress;
        bool progressTwice = false;
    };
    // Indexed like Procedures. The lambdas capture out by reference, so step 4 needs the Images of
    // step 0, step 5 dereferences the Root made in step 4, and step 11 the Relations made in step
    // 10.
    const Step steps[12] = {
        {[&](const RowSource &r, QString &e) { return out.Images.Load(r, e); }, 10},
        {[&](const RowSource &r, QString &e) {
             out.VarTypes = std::make_unique<TqvVarTypes>();
             return out.VarTypes->LoadVarTypes(r, e);
         },
         15},
        {[&](const RowSource &r, QString &e) { return out.Variables.Load(r, e); }, 25},
        {[&](const RowSource &r, QString &e) { return out.UserInfo.Load(r, e); }, 30},
        {[&](const RowSource &r, QString &e) {
             out.Root = std::make_unique<TNodePrototype>();
             return out.Root->LoadFolders(r, out.Images, e);
         },
         35},
        {[&](const RowSource &r, QString &e) { return out.Root->LoadFolderColumns(r, e); }, 50},
        {[&](const RowSource &r, QString &e) { return out.Reports.LoadFrom(r, e); }, 55},
        {[&](const RowSource &r, QString &e) { return out.Commands.LoadFrom(r, e); }, 57},
        {[&](const RowSource &r, QString &e) { return out.Entities->LoadEntities(r, e); }, 80},
        {[&](const RowSource &r, QString &e) { return out.Entities->LoadParms(r, e); }, 74, true},
        {[&](const RowSource &r, QString &e) {
             if (!out.Relations)
                 out.Relations = std::make_unique<TEntRelations>();
             return out.Relations->LoadRelations(r, e);
         },
         79},
        {[&](const RowSource &r, QString &e) { return out.Relations->LoadRelationParms(r, e); }, 85},
    };

    for (int i = 0; i < 12; ++i) {
        MetadataResult r;
        r.sql = QStringLiteral("exec ") + serviceDb + QStringLiteral(".dbo.") + QLatin1String(Procedures[i]);
        // The entity list is created here, before step 8's loader, rather than inside it; step 9's
        // LoadParms then finds the list step 8 filled.
        if (i == 8)
            out.Entities = std::make_unique<TEntitys>();
        QString packet;
        if (!m_run(r.sql, packet, r.error))
            return r;
        const std::unique_ptr<RowSource> rows = m_read(packet, r.error);
        if (!rows || !steps[i].load(*rows, r.error)) {
            // A reader or loader that fails without text still gives the error window a message
            // naming the procedure.
            if (r.error.isEmpty())
                r.error = QStringLiteral("Не удалось прочитать ответ процедуры %1").arg(QLatin1String(Procedures[i]));
            return r;
        }
        if (m_progress) {
            m_progress(steps[i].progress);
            // progressTwice reports the same value again; step 9 reports 74 twice.
            if (steps[i].progressTwice)
                m_progress(steps[i].progress);
        }
    }
    if (m_progress)
        m_progress(100);
    MetadataResult done;
    done.ok = true;
    return done;
}

} // namespace qv
