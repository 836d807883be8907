/*
 * Provides the card windows for users, groups and entities. Every host command enters
 * AdminCard::Execute, which clears the previous call's state, attaches the host folder to m_link,
 * loads the host's selection into cdsSelected and hands the command to the subclass's dispatch.
 * Afterwards it detaches the link and releases the folder, including when dispatch throws.
 * Dispatch answers status requests, opens the window for new, edit and copy, and deletes through
 * stored procedures. Saves post the pending edit, build an exec statement from field parameters,
 * check the reply, take a new key from it and merge the change log. Write replies are loaded into
 * cdsSelected, so after a write it no longer holds the selection.
 */
#include "cards.h"

#include "adminids.h"
#include "db_utils.h"
#include "qvPassword.h"
#include "qvText.h"
#include "qvUiPrompter.h"

namespace admin {

using qv::ClientDataSet;
using qv::DataSetState;
using qv::Field;
using qv::FieldType;
using qv::UpdateStatus;

namespace {

bool editing(const ClientDataSet &ds)
{
    // Only Edit and Insert count as typing. Browse and closed data sets do not, so callers post
    // only when a record is actually open for input.
    return ds.state() == DataSetState::Edit || ds.state() == DataSetState::Insert;
}

Field text(const char *name, int size, bool required = false)
{
    Field f(QString::fromUtf8(name), FieldType::String, size);
    f.required = required;
    return f;
}
Field integer(const char *name) { return Field(QString::fromUtf8(name), FieldType::Integer); }

// A record saved without its key takes the one the save answered (the first
// field of the reply); a record that had one keeps it.
bool takeNewKey(ClientDataSet &record, QStringView keyField, ClientDataSet &reply)
{
    // For example, a new group with a null gid and a reply whose first value is 42 gets gid 42,
    // posted at once. A failed edit, setValue or post returns false and leaves the key null.
    if (!record.isNull(record.fieldIndex(keyField)))
        return true;
    reply.first();
    // This post adds its own change-log entry. Callers merge the change log afterwards, so the key
    // taken from the reply does not remain as a pending change.
    return record.edit() && record.setValue(keyField, reply.value(0).toInt()) && record.post();
}

QString keyText(const ClientDataSet &ds, const char *field)
{
    return ds.value(QString::fromUtf8(field)).toString();
}

bool postPending(ClientDataSet &ds, qv::UiPrompter &ui, QWidget *parent)
{
    // With nothing open for typing there is nothing to post, and the save may go on.
    if (!editing(ds))
        return true;
    if (ds.post())
        return true;
    ui.error(parent, ds.errorText());
    return false;
}

// The line being typed in a grid: posted, or dropped when it is a new line
// nobody typed into, as every grid does.
bool leaveLine(ClientDataSet &ds, qv::UiPrompter &ui, QWidget *parent)
{
    if (!editing(ds) || ds.leaveRow())
        return true;
    ui.error(parent, ds.errorText());
    return false;
}

} // namespace

// ============================================================ AdminCard

int32_t AdminCard::QueryInterface(const TGUID &iid, void **obj)
{
    // A null out-pointer is refused before anything is written through it.
    if (!obj)
        return QV_E_NOINTERFACE;
    if (iid == IID_IQvExtention || iid == IID_IQvUnknown) {
        *obj = static_cast<IQvExtention *>(this);
        return QV_S_OK;
    }
    *obj = nullptr;
    return QV_E_NOINTERFACE;
}

int32_t AdminCard::Execute(int32_t Cmd, intptr_t, intptr_t, IQvUnknown *Host, const char *&Res)
{
    // Res is cleared first, so every failing return leaves the host without an answer.
    Res = nullptr;
    try {
        // The previous command's record, status and selection are cleared before the folder is
        // asked for. A call that fails early therefore cannot show stale data.
        cdsSelected.close();
        resetRecord();
        m_status = TExtentionStatus{};
        m_selection.clear();
        IFolder *folder = nullptr;
        // QueryInterface fills folder. A non-OK result or a null folder ends the call as failed,
        // with nothing attached.
        if (!Host || Host->QueryInterface(IID_IFolder, reinterpret_cast<void **>(&folder)) != QV_S_OK || !folder)
            return resFailed;
        m_link.attach(folder);
        // The raw packet is kept in m_selection as well as loaded. Delete answers with these bytes
        // after cdsSelected has been reused for the drop's reply.
        if (const char *sel = folder->GetSelected()) {
            m_selection = QByteArray(sel);
            cdsSelected.loadPacket(m_selection);
        }
        int32_t code = resFailed;
        // The inner try makes sure the link is detached and the folder released even when dispatch
        // throws. The outer try catches throws from the set-up steps.
        try {
            code = dispatch(Cmd, Res);
        } catch (...) {
            code = resFailed;
        }
        // The link is detached before the folder is released, so m_link never holds a folder this
        // call has let go.
        m_link.detach();
        folder->Release();
        return code;
    } catch (...) {
        return resFailed;
    }
}

const char *AdminCard::answer(const QByteArray &packet)
{
    // The packet is kept in m_result so that the pointer handed to the host stays valid until the
    // next answer replaces it.
    m_result = packet;
    return m_result.constData();
}

bool AdminCard::confirmDiscard(ClientDataSet &ds)
{
    // There is nothing to lose when the data set is closed, or when it is in Browse with an empty
    // change log.
    if (!ds.isActive() || (!editing(ds) && ds.changeCount() == 0))
        return true;
    if (!dialogs().question(dialogParent(), qv::kUnsavedQuestion))
        return false;
    // cancel drops the unposted typing. mergeChangeLog then empties the change log, so changeCount
    // reads 0 afterwards.
    ds.cancel();
    ds.mergeChangeLog();
    refreshView();
    return true;
}

// ============================================================ users

QList<Field> userFields()
{
    // These are the fields that readUser maps the read reply onto. The same set also serves as the
    // shape of a new record.
    return {integer("uid"),       integer("gid"),         text("grpDescr", 255), text("srvName", 30),
            text("engDescr", 255), text("rusDescr", 255), text("prnLabel", 255)};
}

void UserCard::resetRecord()
{
    cdsUser.close();
    newPassword.clear();
}

int32_t UserCard::dispatch(int32_t cmd, const char *&res)
{
    switch (cmd) {
    case cmdGetStatus:
        // New is always offered. The extra command bits are added only when exactly one row is
        // selected.
        m_status.Commands = cmdDocNew | (selectedCount() == 1 ? 0xA0 : 0);
        res = statusAddress();
        return resOk;
    case cmdDocNew:
        cdsUser.createDataSet(userFields());
        refreshView();
        if (runWindow()) {
            // The answer is the card's own record packet, taken after the window closes with
            // success.
            res = answer(cdsUser.packet());
            return resChanged;
        }
        return resCancelled;
    case cmdDocEdit:
        if (selectedCount() != 1)
            return resBadSelection;
        // A failed read returns resOk with no packet, and the window never opens.
        if (!readUser())
            return resOk;
        refreshView();
        if (runWindow()) {
            res = answer(cdsUser.packet());
            return resChanged;
        }
        return resCancelled;
    case cmdDocDelete: {
        if (selectedCount() != 1 || m_link.catalog().isEmpty())
            return resOk;
        const QString sql =
            QStringLiteral("exec ") + m_link.catalog() + QStringLiteral(".dbo.qvUser_drop @uid = ") + keyText(cdsSelected, "uid");
        if (m_link.open(sql, &cdsSelected) && replyNonZero(cdsSelected)) {
            // cdsSelected now holds the drop reply, so the deleted rows are reported from the raw
            // selection that Execute kept.
            res = answer(m_selection);
            return resDeleted;
        }
        return resOk;
    }
    default: return resUnsupported;
    }
}

bool UserCard::readUser()
{
    const QString cat = m_link.catalog();
    if (cat.isEmpty())
        return false;
    ClientDataSet reply;
    const QString sql = QStringLiteral("exec ") + cat + QStringLiteral("..qvUser_read @uid =") + keyText(cdsSelected, "uid");
    if (!m_link.open(sql, &reply))
        return false;
    cdsUser.close();
    if (!qv::loadIntoFields(cdsUser, userFields(), reply.packet()))
        return false;
    // Browse is required so that the window starts with no record open for typing.
    return cdsUser.isActive() && cdsUser.state() == DataSetState::Browse;
}

bool UserCard::saveUser()
{
    // Unposted typing is posted first so that updateStatus sees it. A refused post shows its error
    // and stops the save.
    if (!cdsUser.isActive() || !postPending(cdsUser, dialogs(), dialogParent()))
        return false;
    const bool hasRecord = cdsUser.recordCount() > 0;
    // With no record there is nothing to write, and updateStatus is not asked.
    const UpdateStatus st = hasRecord ? cdsUser.updateStatus() : UpdateStatus::Unmodified;
    // A password typed alone is a change too: the user's log-in is given it.
    if (st == UpdateStatus::Unmodified && (newPassword.isEmpty() || !hasRecord)) {
        // For example, an unchanged record with an empty password box sends nothing. The change
        // log is emptied and the save counts as done.
        cdsUser.mergeChangeLog();
        return true;
    }
    // The log-in's password keeps the rule every password keeps.
    if (const QString refusal = qvPasswordRefusal(newPassword); !newPassword.isEmpty() && !refusal.isEmpty()) {
        dialogs().error(dialogParent(), refusal);
        return false;
    }
    const QString cat = m_link.catalog();
    if (cat.isEmpty())
        return false;
    QString sql = QStringLiteral("exec ") + cat + QStringLiteral("..qvUser_write ");
    // An inserted record sends no uid, and the reply supplies one through takeNewKey. A modified
    // record sends its uid first.
    if (st != UpdateStatus::Inserted)
        sql += FieldToSQLParam(cdsUser, u"uid") + QStringLiteral(", ");
    sql += params(cdsUser, {QStringLiteral("gid"), QStringLiteral("srvName"), QStringLiteral("engDescr"),
                            QStringLiteral("rusDescr"), QStringLiteral("prnLabel")});
    if (!newPassword.isEmpty())
        sql += QStringLiteral(", @password=") + quoted(newPassword);
    // The reply is loaded into cdsSelected, and its first value must be non-zero for the save to
    // count.
    const bool ok = m_link.open(sql, &cdsSelected) && replyNonZero(cdsSelected);
    if (!ok)
        return false;
    // The password is cleared only after success, so a failed save keeps it for the next try.
    newPassword.clear();
    // This takes the uid from the reply only when the record was new.
    takeNewKey(cdsUser, u"uid", cdsSelected);
    cdsUser.mergeChangeLog();
    refreshView();
    return true;
}

bool UserCard::mayClose()
{
    return confirmDiscard(cdsUser);
}

void UserCard::pickGroup()
{
    INavigator *nav = m_link.navigator();
    if (!nav || !cdsUser.isActive())
        return;
    TRefExecuteParam param;
    const QVariant gid = cdsUser.value(u"gid");
    // The current gid, when it has a value, is passed to the picker as KeyValue.
    if (!qv::hasNoValue(gid))
        param.KeyValue = gid;
    const char *data = nullptr;
    // Any result other than resOk, or no packet, means nothing was picked and the record is left
    // alone.
    if (nav->SelectFromFolder(DocID_UserGroups, &param, 0x7FFFFFFD, this, data) != resOk || !data)
        return;
    if (!loadReply(cdsSelected, data))
        return;
    cdsSelected.first();
    if (!editing(cdsUser))
        cdsUser.edit();
    // Both gid and the group's rusDescr are copied from the first row of the pick, and rusDescr
    // goes into grpDescr.
    cdsUser.setValue(u"gid", cdsSelected.value(u"gid"));
    cdsUser.setValue(u"grpDescr", cdsSelected.value(u"rusDescr"));
    refreshView();
}

void UserCard::pickLogin()
{
    const QString cat = m_link.catalog();
    if (cat.isEmpty() || !cdsUser.isActive())
        return;
    ClientDataSet list;
    if (!m_link.open(QStringLiteral("exec ") + cat + QStringLiteral("..getSysUsers"), &list) || !list.isActive())
        return;
    if (!chooseLogin(list))
        return;
    if (!editing(cdsUser))
        cdsUser.edit();
    // The name is read at the list's current row after chooseLogin has returned true.
    cdsUser.setValue(u"srvName", list.value(u"sysUserName"));
    refreshView();
}

void UserCard::showFolders()
{
    const QVariant uid = cdsUser.isActive() ? cdsUser.value(u"uid") : QVariant();
    // With no record, or a uid that has no value, the tree opens with 0.
    openFolderTree(qv::hasNoValue(uid) ? 0 : uid.toInt());
}

// ============================================================ groups

QList<Field> groupFields()
{
    // Both descriptions are required, so posting a group without them is refused.
    return {integer("gid"), text("engDescr", 255, true), text("rusDescr", 255, true), text("prnLabel", 255)};
}

QList<Field> variableFields()
{
    return {integer("variable_id"), integer("ucode"), text("varName", 60, true), text("varValue", 255, true),
            text("varDescr", 60)};
}

void GroupCard::resetRecord()
{
    cdsGroup.close();
}

void GroupCard::newResBuffer()
{
    cdsResBuffer.close();
    // The buffer collects the gid of every group saved while the window is open, and it is the
    // packet that new, edit and copy answer with.
    cdsResBuffer.createDataSet({integer("gid")});
}

static void orderVariables(ClientDataSet &vars)
{
    // The variables are ordered by varName with the cursor on the first one. This is applied both
    // after a load and to a new, empty set.
    vars.addIndex(qv::IndexDef{QStringLiteral("byName"), QStringLiteral("varName"), QString(), 0});
    vars.setIndexName(QStringLiteral("byName"));
    vars.first();
}

int32_t GroupCard::runRead(bool copy, const char *&res)
{
    if (selectedCount() != 1)
        return resBadSelection;
    newResBuffer();
    if (!readGroup(copy))
        return resOk;
    refreshView();
    // Edit and copy report a change only when at least one save went through. Closing with nothing
    // saved counts as cancelled.
    if (runWindow() && cdsResBuffer.recordCount() > 0) {
        res = answer(cdsResBuffer.packet());
        return resChanged;
    }
    return resCancelled;
}

int32_t GroupCard::dispatch(int32_t cmd, const char *&res)
{
    switch (cmd) {
    case cmdGetStatus:
        // The extra command bits are added only when exactly one row is selected.
        m_status.Commands = cmdDocNew | (selectedCount() == 1 ? 0x2A0 : 0);
        res = statusAddress();
        return resOk;
    case cmdDocNew:
        newResBuffer();
        cdsGroup.createDataSet(groupFields());
        cdsVar.close();
        cdsVar.createDataSet(variableFields());
        orderVariables(cdsVar);
        refreshView();
        if (runWindow()) {
            res = answer(cdsResBuffer.packet());
            return resChanged;
        }
        return resCancelled;
    case cmdDocEdit: return runRead(false, res);
    case cmdDocCopy: return runRead(true, res);
    case cmdDocDelete: {
        if (selectedCount() != 1 || m_link.catalog().isEmpty())
            return resOk;
        const QString sql = QStringLiteral("exec ") + m_link.catalog() + QStringLiteral(".dbo.qvGroup_drop @gid = ") +
                            keyText(cdsSelected, "gid");
        if (m_link.open(sql, &cdsSelected) && replyNonZero(cdsSelected)) {
            res = answer(m_selection);
            return resDeleted;
        }
        return resOk;
    }
    default: return resUnsupported;
    }
}

bool GroupCard::readGroup(bool copy)
{
    const QString cat = m_link.catalog();
    if (cat.isEmpty())
        return false;
    const QString gid = keyText(cdsSelected, "gid");
    ClientDataSet reply;
    if (!m_link.open(QStringLiteral("exec ") + cat + QStringLiteral("..qvGroup_read @gid =") + gid, &reply))
        return false;
    cdsGroup.close();
    // Exactly one group row must come back; anything else ends the read.
    if (!qv::loadIntoFields(cdsGroup, groupFields(), reply.packet()) || cdsGroup.recordCount() != 1)
        return false;
    if (copy) {
        cdsGroup.edit();
        // A copy clears the key, both descriptions and prnLabel. The record is left in edit, so
        // saveGroup posts it, and the required descriptions must be typed again.
        for (const char *f : {"gid", "engDescr", "rusDescr", "prnLabel"})
            cdsGroup.setValue(QString::fromUtf8(f), qv::nullVariant());
    }
    // Variables are always listed by the gid of the selected group, for a copy as well.
    if (!m_link.open(QStringLiteral("exec ") + cat + QStringLiteral("..qvUVariable_list @ucode = ") + gid, &reply))
        return false;
    cdsVar.close();
    if (!qv::loadIntoFields(cdsVar, variableFields(), reply.packet()) || !cdsVar.isActive())
        return false;
    orderVariables(cdsVar);
    if (copy) {
        // A copy clears each variable's keys and posts it. writeVariables then writes each one as
        // a changed row without a key, under the gid of the saved group.
        for (cdsVar.first(); !cdsVar.eof(); cdsVar.next()) {
            cdsVar.edit();
            cdsVar.setValue(u"variable_id", qv::nullVariant());
            cdsVar.setValue(u"ucode", qv::nullVariant());
            cdsVar.post();
        }
        cdsVar.first();
    }
    return cdsVar.state() == DataSetState::Browse;
}

bool GroupCard::writeGroup()
{
    // With no record or no change there is nothing to write. Returning true still lets the
    // variables be saved.
    if (cdsGroup.recordCount() == 0 || cdsGroup.updateStatus() == UpdateStatus::Unmodified)
        return true;
    QString sql = QStringLiteral("exec ") + m_link.catalog() + QStringLiteral("..qvGroup_write ");
    // Only a modified group sends its gid. Otherwise the procedure is expected to answer with the
    // new key.
    if (cdsGroup.updateStatus() == UpdateStatus::Modified)
        sql += FieldToSQLParam(cdsGroup, u"gid") + QStringLiteral(", ");
    sql += params(cdsGroup, {QStringLiteral("engDescr"), QStringLiteral("rusDescr"), QStringLiteral("prnLabel")});
    if (!m_link.open(sql, &cdsSelected) || !cdsSelected.isActive() || cdsSelected.fieldCount() < 1 ||
        cdsSelected.recordCount() < 1)
        return false;
    cdsSelected.first();
    // A first value of 0 in the reply counts as a refused write.
    if (cdsSelected.value(0).toInt() == 0)
        return false;
    return takeNewKey(cdsGroup, u"gid", cdsSelected);
}

bool GroupCard::writeVariables()
{
    const QString cat = m_link.catalog();
    bool ok = true;
    // ok is part of the loop condition, so the first failed write stops the walk with the cursor
    // on that row.
    for (cdsVar.first(); ok && !cdsVar.eof(); cdsVar.next()) {
        const UpdateStatus st = cdsVar.updateStatus();
        if (st != UpdateStatus::Modified && st != UpdateStatus::Inserted)
            continue;
        const QString sql = QStringLiteral("exec ") + cat + QStringLiteral("..qvUVariable_write  ") +
                            FieldToSQLParam(cdsVar, u"variable_id") + QStringLiteral(", @ucode = ") +
                            FieldValueToSQL(cdsGroup, u"gid") + QStringLiteral(", ") +
                            params(cdsVar, {QStringLiteral("varName"), QStringLiteral("varDescr"),
                                            QStringLiteral("varValue")});
        ok = m_link.open(sql, &cdsSelected) && replySingleNonZero(cdsSelected);
        // A new variable takes the variable_id the reply answered.
        ok = ok && takeNewKey(cdsVar, u"variable_id", cdsSelected);
    }
    if (ok) {
        // The deleted lines are walked on a cursor of their own, so that the
        // card's grid shows its lines all along, also while a refused drop's
        // message is on screen.
        qv::ClientDataSet deleted;
        deleted.cloneCursor(cdsVar);
        deleted.setStatusFilter(qv::ShowDeleted);
        for (deleted.first(); ok && !deleted.eof(); deleted.next()) {
            // A deleted line that was never saved has no key and no row on the server, so nothing
            // is dropped for it.
            if (deleted.isNull(deleted.fieldIndex(u"variable_id")))
                continue;
            ok = m_link.open(QStringLiteral("exec ") + cat + QStringLiteral("..qvUVariable_drop ") +
                                 FieldToSQLParam(deleted, u"variable_id"),
                             &cdsSelected) &&
                 replySingleOne(cdsSelected);
        }
    }
    refreshView();
    return ok;
}

bool GroupCard::saveGroup()
{
    if (!cdsGroup.isActive() || !cdsVar.isActive())
        return false;
    if (!postPending(cdsGroup, dialogs(), dialogParent()) || !leaveLine(cdsVar, dialogs(), dialogParent()))
        return false;
    if (cdsGroup.changeCount() == 0 && cdsVar.changeCount() == 0)
        return true;
    if (m_link.catalog().isEmpty())
        return false;
    // Without a transaction each write would commit on its own and a retry
    // would store the group twice: a refused "begin tran" ends the save here.
    if (!m_link.beginTran())
        return false;
    // The save points are taken before the writes, because takeNewKey posts keys into both data
    // sets. Restoring them after a failure removes keys that came from writes which were rolled
    // back.
    const int groupPoint = cdsGroup.savePoint();
    const int varPoint = cdsVar.savePoint();
    cdsVar.first();
    // The order matters: the group first for its gid, then the variables, then the commit. The
    // first false skips everything after it.
    bool ok = writeGroup() && writeVariables() && m_link.exec(QStringLiteral("commit"));
    if (ok) {
        // Only what the server has committed joins the result and leaves the change log.
        const QVariant gid = cdsGroup.value(u"gid");
        // Each gid enters the result buffer once, so saving the same group twice adds no second
        // row.
        if (!cdsResBuffer.locate(QStringLiteral("gid"), {gid})) {
            cdsResBuffer.append();
            cdsResBuffer.setValue(u"gid", gid);
            cdsResBuffer.post();
        }
        cdsGroup.mergeChangeLog();
        cdsVar.mergeChangeLog();
    } else {
        // The real error has been shown; the gate has rolled back already, so
        // the clean-up's own complaint would only be a second window.
        m_link.exec(QStringLiteral("rollback"), false);
        // cancel ends any pending edit before the save points are restored.
        cdsGroup.cancel();
        cdsVar.cancel();
        cdsGroup.restoreSavePoint(groupPoint);
        cdsVar.restoreSavePoint(varPoint);
        cdsVar.setStatusFilter(qv::ShowCurrent);
    }
    refreshView();
    return ok;
}

bool GroupCard::mayClose()
{
    return confirmDiscard(cdsGroup);
}

void GroupCard::showFolders()
{
    const QVariant gid = cdsGroup.isActive() ? cdsGroup.value(u"gid") : QVariant();
    openFolderTree(qv::hasNoValue(gid) ? 0 : gid.toInt());
}

// ============================================================ entities

QList<Field> entityFields()
{
    return {integer("entity_id"), integer("ec_code"),  text("ecName", 255),   text("ecDescr", 255),
            integer("defaultFilter"), text("dataDescr", 20), text("owner", 30), text("entType", 4),
            text("entName", 255), text("entTitle", 30), text("entDescr", 255), text("entDLL", 30),
            text("entGUID", 38)};
}

const QList<ParmFlag> &parmFlags()
{
    static const QList<ParmFlag> flags = {
        {1, "in_pk", "P", "&Primary Key"},   {2, "allow_is_null", "M", "&Mandatary"}, {4, "visible", "V", "&Visible"},
        {8, "inp_parm", "I", "&Input"},      {16, "out_parm", "O", "&Output"},      {32, "allow_sort", "S", "&Sort"},
        {64, "megre_cell", "D", "&Duplicates"}, {128, "autosum", "{}", "AutoSum"},  {256, "fix_col", "F", "&Fixid column"},
    };
    return flags;
}

QString fullType(const QVariant &type, const QVariant &width, const QVariant &scale)
{
    // For example, type decimal with width 18 and scale 2 gives "decimal(18,2)". Without a width
    // the scale is dropped and the result is "decimal". Without a type, width 10 gives "(10)".
    QString t = qv::hasNoValue(type) ? QString() : type.toString();
    if (!qv::hasNoValue(width)) {
        t += QLatin1Char('(') + width.toString();
        if (!qv::hasNoValue(scale))
            t += QLatin1Char(',') + scale.toString();
        t += QLatin1Char(')');
    }
    return t;
}

QList<Field> parmFields()
{
    QList<Field> f = {integer("parm_id"),        integer("entity_code"),   text("parmName", 30),
                      text("parmDescr", 255),    text("parmType", 20),     integer("dataWidth"),
                      integer("dataScale"),      Field(QStringLiteral("dataAlign"), FieldType::FixedChar, 1),
                      text("displayFormat", 255), integer("colWidth"),     integer("colOrder"),
                      text("titleAlign", 1),     text("titleOrientation", 1), text("titleText", 255),
                      integer("specialSign")};
    Field full(QStringLiteral("full_type"), FieldType::String, 30);
    // This value is calculated from parmType, dataWidth and dataScale each time it is read, and is
    // not stored.
    full.calculate = [](const ClientDataSet &ds) {
        return QVariant(fullType(ds.value(u"parmType"), ds.value(u"dataWidth"), ds.value(u"dataScale")));
    };
    f << full;
    // The flags' bits are 1 through 256, nine in all. Each one becomes a calculated boolean field
    // named as in the table.
    for (const ParmFlag &flag : parmFlags()) {
        Field b(QString::fromUtf8(flag.field), FieldType::Boolean);
        const int bit = flag.bit;
        // The bit is captured by value. For example, specialSign 24 reads as true for inp_parm (8)
        // and out_parm (16) and false for every other flag.
        b.calculate = [bit](const ClientDataSet &ds) { return QVariant((ds.value(u"specialSign").toInt() & bit) != 0); };
        f << b;
    }
    return f;
}

QString fieldTypeName(FieldType type)
{
    // importColumns uses this name as parmType for a column of a test result. Unknown, and any
    // value not listed here, give "Unknown".
    switch (type) {
    case FieldType::String: return QStringLiteral("String");
    case FieldType::FixedChar: return QStringLiteral("FixedChar");
    case FieldType::WideString: return QStringLiteral("WideString");
    case FieldType::Guid: return QStringLiteral("Guid");
    case FieldType::ShortInt: return QStringLiteral("Shortint");
    case FieldType::Byte: return QStringLiteral("Byte");
    case FieldType::SmallInt: return QStringLiteral("Smallint");
    case FieldType::Word: return QStringLiteral("Word");
    case FieldType::Integer: return QStringLiteral("Integer");
    case FieldType::AutoInc: return QStringLiteral("AutoInc");
    case FieldType::LongWord: return QStringLiteral("LongWord");
    case FieldType::LargeInt: return QStringLiteral("Largeint");
    case FieldType::Boolean: return QStringLiteral("Boolean");
    case FieldType::Float: return QStringLiteral("Float");
    case FieldType::Currency: return QStringLiteral("Currency");
    case FieldType::BCD: return QStringLiteral("BCD");
    case FieldType::Date: return QStringLiteral("Date");
    case FieldType::Time: return QStringLiteral("Time");
    case FieldType::DateTime: return QStringLiteral("DateTime");
    case FieldType::Memo: return QStringLiteral("Memo");
    case FieldType::Blob: return QStringLiteral("Blob");
    case FieldType::Bytes: return QStringLiteral("Bytes");
    case FieldType::Unknown: break;
    }
    return QStringLiteral("Unknown");
}

QString objectFilter(const QString &field, const QString &typed)
{
    // Empty or blank input gives an empty filter. Otherwise field "name" and typed "ab'c" give:
    // name like 'ab''c%'. The field name is used as given.
    const QString t = typed.trimmed();
    if (t.isEmpty())
        return {};
    QString inner = t;
    inner.replace(QLatin1Char('\''), QStringLiteral("''"));
    return field + QStringLiteral(" like '") + inner + QStringLiteral("%'");
}

void EntityCard::resetRecord()
{
    cdsEntity.close();
}

int32_t EntityCard::dispatch(int32_t cmd, const char *&res)
{
    switch (cmd) {
    case cmdGetStatus: {
        // New is always offered; the rest depends on the selection.
        m_status.Commands = cmdDocNew;
        if (cdsSelected.isActive()) {
            QString html;
            if (cdsSelected.recordCount() == 1) {
                // The title and info text are built from the single selected row.
                m_status.Commands |= 0xA0;
                cdsSelected.first();
                const QString name = cdsSelected.value(u"entName").toString();
                qvCopyText(m_status.Title, name.toUtf8().constData());
                html = QStringLiteral("<p><b>") + name + QStringLiteral("</b><br>обьект типа <b>") +
                       cdsSelected.value(u"entType").toString() + QStringLiteral("</b></p>") +
                       QStringLiteral("<p>описание: ") + cdsSelected.value(u"entDescr").toString() +
                       QStringLiteral("</p>");
            } else {
                // With several rows selected, the info text shows the count followed by each name
                // on a line of its own.
                html = QStringLiteral("<p><b>выбранно элементов: ") + QString::number(cdsSelected.recordCount()) +
                       QStringLiteral("</b></p><p>");
                for (cdsSelected.first(); !cdsSelected.eof(); cdsSelected.next())
                    html += cdsSelected.value(u"entName").toString() + QStringLiteral("<br>");
                html += QStringLiteral("</p>");
            }
            qvCopyText(m_status.InfoHtml, html.toUtf8().constData());
        }
        res = statusAddress();
        return resOk;
    }
    case cmdDocNew:
        cdsEntity.createDataSet(entityFields());
        cdsParm.close();
        refreshView();
        if (runWindow()) {
            res = answer(cdsEntity.packet());
            return resChanged;
        }
        return resCancelled;
    case cmdDocEdit:
        if (selectedCount() != 1)
            return resBadSelection;
        if (!readEntity())
            return resOk;
        // The parameters are closed so that they are loaded again for this entity when next
        // needed.
        cdsParm.close();
        refreshView();
        if (runWindow()) {
            res = answer(cdsEntity.packet());
            return resChanged;
        }
        return resCancelled;
    case cmdDocDelete: return resOk;
    default: return resUnsupported;
    }
}

bool EntityCard::readEntity()
{
    const QString cat = m_link.catalog();
    if (cat.isEmpty())
        return false;
    ClientDataSet reply;
    if (!m_link.open(QStringLiteral("exec ") + cat + QStringLiteral(".dbo.dmEntity_get @entity_id =") +
                         keyText(cdsSelected, "entity_id"),
                     &reply))
        return false;
    cdsEntity.close();
    // The read counts only when exactly one row comes back and the data set ends in Browse.
    return qv::loadIntoFields(cdsEntity, entityFields(), reply.packet()) &&
           cdsEntity.state() == DataSetState::Browse && cdsEntity.recordCount() == 1;
}

bool EntityCard::saveEntity()
{
    if (!cdsEntity.isActive() || !postPending(cdsEntity, dialogs(), dialogParent()))
        return false;
    // After postPending the record must be in Browse; otherwise the save stops.
    if (cdsEntity.state() != DataSetState::Browse)
        return false;
    if (cdsEntity.changeCount() == 0)
        return true;
    const QString cat = m_link.catalog();
    if (cat.isEmpty())
        return false;
    QString sql = QStringLiteral("exec ") + cat + QStringLiteral(".dbo.dmEntity_save ");
    // Only a modified entity sends its key. A new one gets entity_id from the reply.
    if (cdsEntity.updateStatus() == UpdateStatus::Modified)
        sql += FieldToSQLParam(cdsEntity, u"entity_id") + QStringLiteral(", ");
    sql += params(cdsEntity, {QStringLiteral("ec_code"), QStringLiteral("defaultFilter"), QStringLiteral("dataDescr"),
                              QStringLiteral("owner"), QStringLiteral("entType"), QStringLiteral("entName"),
                              QStringLiteral("entTitle"), QStringLiteral("entDescr"), QStringLiteral("entDLL"),
                              QStringLiteral("entGUID")});
    if (!m_link.open(sql, &cdsSelected) || !replyNonZero(cdsSelected))
        return false;
    takeNewKey(cdsEntity, u"entity_id", cdsSelected);
    cdsEntity.mergeChangeLog();
    refreshView();
    return true;
}

bool EntityCard::mayClose()
{
    return confirmDiscard(cdsEntity);
}

void EntityCard::pickCatalog()
{
    INavigator *nav = m_link.navigator();
    if (!nav || !cdsEntity.isActive())
        return;
    const char *data = nullptr;
    if (nav->SelectFromFolder(DocID_EntityCatalogs, nullptr, 0x7FFFFFFD, this, data) != resOk || !data)
        return;
    if (!loadReply(cdsSelected, data))
        return;
    cdsSelected.first();
    if (!editing(cdsEntity))
        cdsEntity.edit();
    // The picked catalog's ec_id is stored as ec_code, and its ecName is copied alongside.
    cdsEntity.setValue(u"ec_code", cdsSelected.value(u"ec_id"));
    cdsEntity.setValue(u"ecName", cdsSelected.value(u"ecName"));
    refreshView();
}

bool EntityCard::useEntityCatalog()
{
    const QString ecName = cdsEntity.value(u"ecName").toString();
    // ecName goes unquoted into a "use" statement, so it must pass isSqlIdentifier.
    if (!qv::isSqlIdentifier(ecName)) {
        dialogs().error(dialogParent(), QStringLiteral("Недопустимое имя базы данных \"%1\".").arg(ecName));
        return false;
    }
    // "use" switches the connection's current database. The following sp_tables,
    // sp_stored_procedures and column calls run in that database.
    return m_link.exec(QStringLiteral("use ") + ecName);
}

void EntityCard::pickObject()
{
    if (!cdsEntity.isActive())
        return;
    if (cdsEntity.isNull(cdsEntity.fieldIndex(u"ec_code"))) {
        dialogs().error(dialogParent(), QStringLiteral("Выберите источник!"));
        return;
    }
    if (cdsEntity.isNull(cdsEntity.fieldIndex(u"entType"))) {
        dialogs().error(dialogParent(), QStringLiteral("Укажите тип!"));
        return;
    }
    const QString type = cdsEntity.value(u"entType").toString();
    // Any other type returns silently, without a message.
    if (type != QLatin1String("VIEW") && type != QLatin1String("PROC"))
        return;
    const QString owner = cdsEntity.value(u"owner").toString();
    const bool view = type == QLatin1String("VIEW");
    if (!useEntityCatalog())
        return;
    QString sql;
    if (view) {
        sql = QStringLiteral("exec dbo.sp_tables @table_type = \"'VIEW'\"");
        if (!owner.isEmpty())
            sql += QStringLiteral(", @table_owner = ") + quoted(owner);
    } else {
        sql = QStringLiteral("exec dbo.sp_stored_procedures ");
        if (!owner.isEmpty())
            sql += QStringLiteral(" @sp_owner = ") + quoted(owner);
    }
    ClientDataSet list;
    if (!m_link.open(sql, &list) || !list.isActive() || list.recordCount() < 1)
        return;
    // The owner and name columns have different names in the view list and the procedure list.
    const QString first = view ? QStringLiteral("table_owner") : QStringLiteral("procedure_owner");
    const QString second = view ? QStringLiteral("table_name") : QStringLiteral("procedure_name");
    // Only the procedure list is sorted, by name; the view list keeps the server's order.
    if (!view) {
        list.addIndex(qv::IndexDef{QStringLiteral("mainSort"), second, QString(), 0});
        list.setIndexName(QStringLiteral("mainSort"));
        list.first();
    }
    if (!chooseObject(list, first, second))
        return;
    QString name = list.value(second).toString();
    if (!view) {
        // Procedure names come with a ";number" suffix. For example, getOrders;1 becomes
        // getOrders.
        const int semi = name.indexOf(QLatin1Char(';'));
        if (semi >= 0)
            name = name.left(semi);
    }
    if (!editing(cdsEntity))
        cdsEntity.edit();
    cdsEntity.setValue(u"owner", list.value(first));
    cdsEntity.setValue(u"entName", name);
    refreshView();
}

void EntityCard::pickLibrary()
{
    if (!cdsEntity.isActive())
        return;
    const auto path = chooseLibrary();
    if (!path)
        return;
    // The last part after either kind of separator is kept. For example, C:\lib\x.dll gives x.dll.
    const QString name = path->section(QLatin1Char('/'), -1).section(QLatin1Char('\\'), -1);
    if (!editing(cdsEntity))
        cdsEntity.edit();
    cdsEntity.setValue(u"entDLL", name);
    refreshView();
}

// ---------------------------------------------------------------- parameters

bool EntityCard::loadParams()
{
    // The parameters are closed first, so any failure leaves no old rows behind.
    cdsParm.close();
    const QString cat = m_link.catalog();
    if (cat.isEmpty() || !cdsEntity.isActive())
        return false;
    ClientDataSet reply;
    if (!m_link.open(QStringLiteral("exec ") + cat + QStringLiteral(".dbo.dmEntityParm_list @entity_code =") +
                         cdsEntity.value(u"entity_id").toString(),
                     &reply))
        return false;
    if (!qv::loadIntoFields(cdsParm, parmFields(), reply.packet()))
        return false;
    // New lines start with titleAlign C and titleOrientation H.
    cdsParm.events().afterInsert = [](ClientDataSet &ds) {
        ds.setValue(u"titleAlign", QStringLiteral("C"));
        ds.setValue(u"titleOrientation", QStringLiteral("H"));
    };
    // Bits the flags do not name are not kept.
    cdsParm.events().beforePost = [](ClientDataSet &ds) {
        const QVariant sign = ds.value(u"specialSign");
        if (!qv::hasNoValue(sign))
            ds.setValue(u"specialSign", sign.toInt() & 511);
        return true;
    };
    return cdsParm.state() == DataSetState::Browse;
}

bool EntityCard::saveParams()
{
    const QString cat = m_link.catalog();
    if (cat.isEmpty() || !cdsParm.isActive() || !postPending(cdsParm, dialogs(), dialogParent()))
        return false;
    // The entity's key is turned into an SQL value once and shared by every row's statement.
    const QString entity = FieldValueToSQL(cdsEntity, u"entity_id");
    const QStringList fields = {QStringLiteral("parmType"),      QStringLiteral("dataWidth"),
                                QStringLiteral("dataScale"),     QStringLiteral("parmName"),
                                QStringLiteral("parmDescr"),     QStringLiteral("specialSign"),
                                QStringLiteral("displayFormat"), QStringLiteral("colWidth"),
                                QStringLiteral("colOrder"),      QStringLiteral("titleAlign"),
                                QStringLiteral("dataAlign"),     QStringLiteral("titleOrientation"),
                                QStringLiteral("titleText")};
    bool ok = true;
    // The first failed write stops the walk. There is no transaction, so the rows already written
    // stay written.
    for (cdsParm.first(); ok && !cdsParm.eof(); cdsParm.next()) {
        const UpdateStatus st = cdsParm.updateStatus();
        if (st != UpdateStatus::Modified && st != UpdateStatus::Inserted)
            continue;
        // Whether the row has a key decides the call, not updateStatus. A row that got its key on
        // a save that later failed is still Inserted, because the change log was not merged. On
        // the next try it sends parm_id instead of being written again as new.
        const bool hasKey = !cdsParm.isNull(cdsParm.fieldIndex(u"parm_id"));
        QString sql = QStringLiteral("exec ") + cat + QStringLiteral(".dbo.dmEntityParm_save ");
        if (hasKey)
            sql += FieldToSQLParam(cdsParm, u"parm_id") + QStringLiteral(", ");
        sql += QStringLiteral("@entity_code=") + entity + QStringLiteral(", ") + params(cdsParm, fields);
        ok = m_link.open(sql, &cdsSelected) && replySingleNonZero(cdsSelected);
        ok = ok && takeNewKey(cdsParm, u"parm_id", cdsSelected);
    }
    if (ok) {
        // The deleted lines are walked on a cursor of their own, so that the
        // card's grid shows its lines all along, also while a refused drop's
        // message is on screen.
        qv::ClientDataSet deleted;
        deleted.cloneCursor(cdsParm);
        deleted.setStatusFilter(qv::ShowDeleted);
        for (deleted.first(); ok && !deleted.eof(); deleted.next()) {
            // A deleted line that was never saved has no key, so nothing is dropped for it.
            if (deleted.isNull(deleted.fieldIndex(u"parm_id")))
                continue;
            ok = m_link.open(QStringLiteral("exec ") + cat + QStringLiteral(".dbo.dmEntityParm_drop ") +
                                 FieldToSQLParam(deleted, u"parm_id"),
                             &cdsSelected) &&
                 replySingleOne(cdsSelected);
        }
    }
    // The change log is merged only when every write and drop succeeded. A failed save leaves the
    // rest pending for another try.
    cdsParm.setStatusFilter(qv::ShowCurrent);
    if (ok)
        cdsParm.mergeChangeLog();
    refreshView();
    return ok;
}

bool EntityCard::hasParm(const QString &name, bool prefix)
{
    ClientDataSet scan;
    // A cloned cursor is used so that the scan does not move the grid's current row.
    scan.cloneCursor(cdsParm);
    for (scan.first(); !scan.eof(); scan.next()) {
        const QString have = scan.value(u"parmName").toString();
        // In prefix mode the name "id" matches both "ID" and "idCustomer"; otherwise only a
        // case-insensitive equal name matches.
        if (prefix ? have.startsWith(name, Qt::CaseInsensitive) : have.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

void EntityCard::appendParm(const QString &name, const QString &descr, const QString &type, const QVariant &width,
                            const QVariant &scale, int sign)
{
    if (!cdsParm.append())
        return;
    cdsParm.setValue(u"parmName", name);
    // A null descr leaves both parmDescr and titleText unset.
    if (!descr.isNull()) {
        cdsParm.setValue(u"parmDescr", descr);
        cdsParm.setValue(u"titleText", descr);
    }
    cdsParm.setValue(u"parmType", type);
    cdsParm.setValue(u"dataWidth", qv::hasNoValue(width) ? qv::nullVariant() : QVariant(width.toInt()));
    cdsParm.setValue(u"dataScale", qv::hasNoValue(scale) ? qv::nullVariant() : QVariant(scale.toInt()));
    cdsParm.setValue(u"specialSign", sign);
    // A refused line shows its error and is dropped, so one bad column does not stop the others.
    if (!cdsParm.post()) {
        dialogs().error(dialogParent(), cdsParm.errorText());
        cdsParm.cancel();
    }
}

void EntityCard::importFromDb()
{
    if (!cdsParm.isActive() || !cdsEntity.isActive())
        return;
    const QString type = cdsEntity.value(u"entType").toString();
    const bool view = type == QLatin1String("VIEW");
    if (!view && type != QLatin1String("PROC"))
        return;
    const QString name = cdsEntity.value(u"entName").toString();
    // The name goes unquoted into the column list call, so it must pass isSqlIdentifier. For
    // example, Orders gives "exec dbo.sp_columns Orders".
    if (!qv::isSqlIdentifier(name)) {
        dialogs().error(dialogParent(), QStringLiteral("Недопустимое имя обьекта \"%1\".").arg(name));
        return;
    }
    if (!useEntityCatalog())
        return;
    ClientDataSet list;
    const QString sql = (view ? QStringLiteral("exec dbo.sp_columns ") : QStringLiteral("exec dbo.sp_sproc_columns ")) + name;
    if (!m_link.open(sql, &list) || !list.isActive())
        return;
    const auto chosen = chooseColumns(list, QStringLiteral("column_name"));
    if (!chosen)
        return;
    // The line being typed is posted before the appends; a refusal is shown but does not stop the
    // import.
    postPending(cdsParm, dialogs(), dialogParent());
    for (const qv::Bookmark bm : *chosen) {
        if (!list.gotoBookmark(bm))
            continue;
        const QString column = list.value(u"column_name").toString();
        if (view) {
            // View columns that already have a parameter with that prefix are skipped. Sign 24
            // sets the Input (8) and Output (16) flags.
            if (hasParm(column, true))
                continue;
            appendParm(column, QString(), list.value(u"type_name").toString(), list.value(u"precision"),
                       list.value(u"scale"), 24);
        } else {
            if (hasParm(column.trimmed(), true))
                continue;
            // The width comes from length, or from scale when length has no value, and precision
            // goes to dataScale. Sign 8 sets only the Input flag.
            const QVariant length = list.value(u"length");
            appendParm(column, column, list.value(u"type_name").toString(),
                       qv::hasNoValue(length) ? list.value(u"scale") : length, list.value(u"precision"), 8);
        }
    }
    refreshView();
}

QString EntityCard::source() const
{
    // The three parts are joined by dots, so an empty owner gives catalog..object.
    return cdsEntity.value(u"ecName").toString() + QLatin1Char('.') + cdsEntity.value(u"owner").toString() +
           QLatin1Char('.') + cdsEntity.value(u"entName").toString();
}

QString EntityCard::testArguments(const QList<std::pair<QString, QString>> &nameValue, QString *error)
{
    QStringList parts;
    for (const auto &[name, value] : nameValue) {
        // Blank values are left out, so those arguments are not sent at all.
        if (value.trimmed().isEmpty())
            continue;
        // One bad name aborts everything: the result is empty and error is set when a pointer is
        // given. For example, @id with 5 gives @id=5, and @n with ab gives @n='ab'.
        if (!name.startsWith(QLatin1Char('@')) || !qv::isSqlIdentifier(name.mid(1))) {
            if (error)
                *error = QStringLiteral("Недопустимое имя параметра \"%1\".").arg(name);
            return {};
        }
        parts << name + QLatin1Char('=') + testLiteral(value);
    }
    return parts.join(QStringLiteral(", "));
}

bool EntityCard::testRun(const QString &arguments, ClientDataSet &result)
{
    const QStringList names = {cdsEntity.value(u"ecName").toString(), cdsEntity.value(u"owner").toString(),
                               cdsEntity.value(u"entName").toString()};
    // The owner may be left out ("catalog..object").
    for (const QString &n : names)
        if (!qv::isSqlIdentifier(n) && !(&n == &names[1] && n.isEmpty())) {
            dialogs().error(dialogParent(), QStringLiteral("Недопустимое имя обьекта \"%1\".").arg(source()));
            return false;
        }
    // The arguments are appended as testArguments built them, after a space.
    return m_link.open(QStringLiteral("exec ") + source() + QLatin1Char(' ') + arguments, &result) &&
           result.isActive();
}

void EntityCard::importColumns(const ClientDataSet &result, const QStringList &checked)
{
    postPending(cdsParm, dialogs(), dialogParent());
    for (const QString &column : checked) {
        const int f = result.fieldIndex(column);
        // A column missing from the result, or one that already has a parameter of that exact
        // name, is skipped. Sign 16 sets only the Output flag, and the width is the field's size
        // with no scale.
        if (f < 0 || hasParm(column, false))
            continue;
        const Field &def = result.field(f);
        appendParm(column, column, fieldTypeName(def.type), def.size, QVariant(), 16);
    }
    refreshView();
}

bool EntityCard::mayCloseParams()
{
    return confirmDiscard(cdsParm);
}

void EntityCard::pressParams()
{
    // An entity being edited is saved first, so a new one has its entity_id before its parameters
    // are listed.
    if (editing(cdsEntity) && !saveEntity())
        return;
    // Parameters are loaded only once and then reused while the data set stays open.
    if (!cdsParm.isActive() && !loadParams())
        return;
    openParamEditor();
}

void EntityCard::pressStatuses()
{
    if (!cdsParm.isActive() && !loadParams())
        return;
    openStatusWindow();
}

bool EntityCard::loadStatuses(ClientDataSet &groups, ClientDataSet &statuses, QString *error)
{
    groups.close();
    statuses.close();
    const QString cat = m_link.catalog();
    const QString key = cdsEntity.value(u"entity_id").toString();
    const QString refused = QStringLiteral("Список статусов не доступен");
    // The return value of open is not checked; groups.isActive decides, since open closes the data
    // set before it runs.
    m_link.open(QStringLiteral("exec ") + cat + QStringLiteral(".dbo.dmEntityStatusGroupp_list @entity_code =") + key,
                &groups);
    if (!groups.isActive()) {
        *error = refused;
        return false;
    }
    m_link.open(QStringLiteral("exec ") + cat + QStringLiteral(".dbo.dmEntityStatus_list @entity_code =") + key,
                &statuses);
    if (!statuses.isActive()) {
        *error = refused;
        return false;
    }
    return true;
}

} // namespace admin
