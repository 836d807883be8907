#pragma once
// The administration cards without their windows: the user card, the group
// card with its variables and the entity card with its parameters. A window
// derives from a card and fills the seams (modal run, questions, pick lists);
// tests fill them with scripts.

#include "adminsql.h"
#include "doceditor.h"
#include "qvIntrf.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace admin {

// What every card shares: the held folder for one Execute, its selection, the
// status record and the text handed back.
class AdminCard : public IQvExtention
{
public:
    virtual ~AdminCard() = default;
    int32_t QueryInterface(const TGUID &iid, void **obj) override;
    int32_t AddRef() override { return 1; }
    int32_t Release() override { return 1; }
    QvHandle GetHandle() override { return windowHandle(); }
    int32_t Execute(int32_t Cmd, intptr_t Param1, intptr_t Param2, IQvUnknown *Host, const char *&Res) override;

    void setDialogs(qv::UiPrompter *d) { m_override = d; }
    qv::UiPrompter &dialogs() { return m_override ? *m_override : ownDialogs(); }
    const TExtentionStatus &status() const { return m_status; }
    Link &link() { return m_link; }

    qv::ClientDataSet cdsSelected;

protected:
    virtual int32_t dispatch(int32_t cmd, const char *&res) = 0;
    // Step one of every command: the record datasets are reset here.
    virtual void resetRecord() = 0;
    virtual qv::UiPrompter &ownDialogs() = 0;
    // The window the card's messages belong to.
    virtual QWidget *dialogParent() { return nullptr; }
    // Shows the card modally through dialogs(); true when it closed with OK.
    virtual bool runWindow() = 0;
    virtual QvHandle windowHandle() { return 0; }
    // The datasets changed under the window (load, save, pick).
    virtual void refreshView() {}

    int selectedCount() const { return cdsSelected.isActive() ? cdsSelected.recordCount() : 0; }
    const char *answer(const QByteArray &packet);
    const char *statusAddress() { return reinterpret_cast<const char *>(&m_status); }
    // The question asked before a card with unsaved changes closes; Yes drops them.
    bool confirmDiscard(qv::ClientDataSet &ds);

    TExtentionStatus m_status{};
    QByteArray m_result;
    QByteArray m_selection; // the text GetSelected gave in this call
    Link m_link;

private:
    qv::UiPrompter *m_override = nullptr;
};

// ---------------------------------------------------------------- users

QList<qv::Field> userFields();

class UserCard : public AdminCard
{
public:
    qv::ClientDataSet cdsUser;
    // The password the save gives the user's log-in (a new log-in is created
    // with it); never kept after the save and never part of any packet.
    QString newPassword;

    bool readUser();
    bool saveUser();
    // "Ok": true when the card closes with OK.
    bool pressOk() { return saveUser(); }
    // Closing: false keeps the card open.
    bool mayClose();
    void pickGroup();
    void pickLogin();
    void showFolders();

protected:
    int32_t dispatch(int32_t cmd, const char *&res) override;
    void resetRecord() override;
    // Shows the log-in list; true with its cursor on the chosen row.
    virtual bool chooseLogin(qv::ClientDataSet &list) = 0;
    virtual void openFolderTree(int key) = 0;
};

// ---------------------------------------------------------------- groups

QList<qv::Field> groupFields();
QList<qv::Field> variableFields();

class GroupCard : public AdminCard
{
public:
    qv::ClientDataSet cdsGroup, cdsVar, cdsResBuffer;

    bool readGroup(bool copy);
    bool saveGroup();
    bool pressOk() { return saveGroup(); }
    void pressApply() { saveGroup(); }
    bool mayClose();
    void showFolders();

protected:
    int32_t dispatch(int32_t cmd, const char *&res) override;
    void resetRecord() override;
    virtual void openFolderTree(int key) = 0;

private:
    bool writeGroup();
    bool writeVariables();
    void newResBuffer();
    int32_t runRead(bool copy, const char *&res);
};

// ---------------------------------------------------------------- entities

QList<qv::Field> entityFields();
QList<qv::Field> parmFields();

// The flag bits of a parameter: bit value, flag field, grid title, check box.
struct ParmFlag
{
    int bit;
    const char *field;
    const char *title;
    const char *box;
};
const QList<ParmFlag> &parmFlags();
// type name + "(" width ["," scale] ")" as the parameter list shows it.
QString fullType(const QVariant &type, const QVariant &width, const QVariant &scale);
// The type name of a result column as the dataset reports it ("String", "Integer").
QString fieldTypeName(qv::FieldType type);

class EntityCard : public AdminCard
{
public:
    qv::ClientDataSet cdsEntity, cdsParm;

    bool readEntity();
    bool saveEntity();
    bool pressOk() { return saveEntity(); }
    void pressApply() { saveEntity(); }
    bool mayClose();
    void pickCatalog();
    void pickObject();
    void pickLibrary();

    // Parameters and statuses.
    bool loadParams();
    bool saveParams();
    void importFromDb();
    // The test run of the import with execution: the argument text of the
    // parameters' test values (in colOrder order) and the statement.
    static QString testArguments(const QList<std::pair<QString, QString>> &nameValue, QString *error);
    bool testRun(const QString &arguments, qv::ClientDataSet &result);
    // Appends output parameters for these result columns.
    void importColumns(const qv::ClientDataSet &result, const QStringList &checked);
    bool mayCloseParams();
    // "Параметры и поля" and "Статусы".
    void pressParams();
    void pressStatuses();
    bool loadStatuses(qv::ClientDataSet &groups, qv::ClientDataSet &statuses, QString *error);
    QString source() const;

protected:
    int32_t dispatch(int32_t cmd, const char *&res) override;
    void resetRecord() override;
    // The pick window of the object picker: two columns; true on "Выбрать".
    virtual bool chooseObject(qv::ClientDataSet &list, const QString &first, const QString &second) = 0;
    // The pick window of the import: the rows chosen, in the grid's selection order.
    virtual std::optional<QList<qv::Bookmark>> chooseColumns(qv::ClientDataSet &list, const QString &field) = 0;
    virtual std::optional<QString> chooseLibrary() = 0;
    virtual void openParamEditor() = 0;
    virtual void openStatusWindow() = 0;

private:
    // "use " + the entity's catalog; false (with a message) when it is no plain name.
    bool useEntityCatalog();
    bool hasParm(const QString &name, bool prefix);
    void appendParm(const QString &name, const QString &descr, const QString &type, const QVariant &width,
                    const QVariant &scale, int sign);
};

// The filter of the object pick window: field + " like '" + text + "%'"; empty when the text is.
QString objectFilter(const QString &field, const QString &typed);

} // namespace admin
