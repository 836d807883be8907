#pragma once
// A host without a window for editor tests: a folder that hands out a selection
// and a catalog name, a navigator that records every statement and answers from
// a script, and dialogs that play the user.

#include "docextension.h"
#include "qvIntrf.h"

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <functional>
#include <utility>
#include <vector>

namespace qvtest {

// A packet with these columns and rows (values in column order; a null QVariant is Null).
inline QByteArray packet(const QList<qv::Field> &fields, const std::vector<std::vector<QVariant>> &rows)
{
    qv::ClientDataSet ds;
    ds.createDataSet(fields);
    for (const auto &row : rows) {
        ds.append();
        for (int i = 0; i < int(row.size()); ++i)
            ds.setValue(i, row[i].isNull() ? qv::nullVariant() : row[i]);
        ds.post();
    }
    return ds.packet();
}

inline qv::Field intField(const char *name) { return qv::Field(QString::fromUtf8(name), qv::FieldType::Integer); }
inline qv::Field textField(const char *name, int size = 20)
{
    return qv::Field(QString::fromUtf8(name), qv::FieldType::String, size);
}

// One row: the save answer of a key.
inline QByteArray saveReply(const char *keyName, int key)
{
    return packet({intField("result"), intField(keyName)}, {{1, key}});
}
inline QByteArray dropReply(int result) { return packet({intField("result")}, {{result}}); }

struct Answer
{
    bool ok = true;
    QByteArray data;
};

class RecordingNavigator : public INavigator
{
public:
    QStringList statements;     // every text sent, in order
    QList<int> modes;           // the mode of each
    QStringList shownErrors;    // statements that failed with their error asked to be shown
    std::function<Answer(const QString &sql)> answer = [](const QString &) { return Answer{}; };

    struct Pick
    {
        TGUID entity;
        QString filter, filterCaption, condition, description, keyFields;
        QVariant keyValue;
        int32_t commands = 0;
        IQvExtention *caller = nullptr;
    };
    QList<Pick> picks;
    int32_t pickResult = resOk;
    QByteArray pickPacket;

    int32_t QueryInterface(const TGUID &iid, void **obj) override
    {
        if (iid == IID_INavigator || iid == IID_IQvUnknown) {
            *obj = static_cast<INavigator *>(this);
            return QV_S_OK;
        }
        *obj = nullptr;
        return QV_E_NOINTERFACE;
    }
    int32_t AddRef() override { return 1; }
    int32_t Release() override { return 1; }
    QvHandle GetAppHandle() override { return 0; }
    QvHandle GetMainWindow() override { return 0; }
    bool OpenQuery(const char *SQL, const char *&Data, const char *&ErrorText, uint8_t Mode, bool showError,
                   bool) override
    {
        const QString sql = QString::fromUtf8(SQL);
        statements << sql;
        modes << Mode;
        const Answer a = answer(sql);
        if (!a.ok && showError)
            shownErrors << sql;
        m_data = a.data;
        m_error = a.ok ? QByteArray() : QByteArray("Ошибка сервера");
        Data = a.ok && Mode == 1 ? m_data.constData() : nullptr;
        ErrorText = m_error.constData();
        return a.ok;
    }
    bool OpenMultiQuery(const char *, const char *const *&, int32_t &, const char *&, bool, bool) override { return false; }
    bool OpenQueryParams(const char *, const char *, const QVariant &, const char *&, const char *&, uint8_t, bool,
                         bool) override
    {
        return false;
    }
    int32_t SelectFromFolder(const TGUID &EntityGUID, const TRefExecuteParam *Param, int32_t Commands,
                             IQvExtention *Caller, const char *&Data) override
    {
        Pick p;
        p.entity = EntityGUID;
        if (Param) {
            p.filter = QString::fromUtf8(Param->Filter);
            p.filterCaption = QString::fromUtf8(Param->FilterCaption);
            p.condition = QString::fromUtf8(Param->Condition);
            p.description = QString::fromUtf8(Param->Description);
            p.keyFields = QString::fromUtf8(Param->KeyFields);
            p.keyValue = Param->KeyValue;
        }
        p.commands = Commands;
        p.caller = Caller;
        picks << p;
        Data = pickResult == resOk ? pickPacket.constData() : nullptr;
        return pickResult;
    }
    int32_t ExecFolderCommand(const TGUID &, int32_t, const TRefExecuteParam *, int32_t, IQvUnknown *,
                              const char *&) override
    {
        return resUnsupported;
    }
    const char *GetUserInfo(uint8_t) override { return ""; }
    QVariant GetUserVariable(const char *) override { return {}; }
    void SetUserVariable(const char *, const QVariant &, bool, bool) override {}

private:
    QByteArray m_data;
    QByteArray m_error;
};

class FakeFolder : public IFolder
{
public:
    explicit FakeFolder(INavigator *nav)
        : m_nav(nav)
    {
    }
    QByteArray catalog = "frwd";
    bool hasSelection = false;
    QByteArray selection;
    QByteArray entityGuid;        // the folder's entity, as text; empty: none
    IFolder *parent = nullptr;    // the parent folder (a vessel-call folder for documents made under it)
    int refs = 0; // references taken and not yet released

    void select(const QByteArray &packet)
    {
        hasSelection = true;
        selection = packet;
    }

    int32_t QueryInterface(const TGUID &iid, void **obj) override
    {
        if (iid == IID_IFolder || iid == IID_IQvUnknown) {
            *obj = static_cast<IFolder *>(this);
            ++refs;
            return QV_S_OK;
        }
        *obj = nullptr;
        return QV_E_NOINTERFACE;
    }
    int32_t AddRef() override { return ++refs; }
    int32_t Release() override { return --refs; }
    const char *GetEntityGUID() override { return entityGuid.isEmpty() ? nullptr : entityGuid.constData(); }
    const char *GetCatalogName() override { return catalog.constData(); }
    const char *GetCaption() override { return ""; }
    const char *GetHeading() override { return ""; }
    const char *GetDescription() override { return ""; }
    bool HasData() override { return false; }
    void GetExtention(IQvExtention *&Ext) override { Ext = nullptr; }
    void GetNavigator(INavigator *&Nav) override { Nav = m_nav; }
    int32_t GetDataCount() override { return -1; }
    const char *GetData() override { return nullptr; }
    int32_t GetSelectedCount() override { return -1; }
    const char *GetSelected() override { return hasSelection ? selection.constData() : nullptr; }
    const char *GetFields() override { return nullptr; }
    void GetParent(IFolder *&Parent) override { Parent = parent; }
    int32_t GetChildCount() override { return 0; }
    void GetChild(int32_t, IFolder *&Child) override { Child = nullptr; }

private:
    INavigator *m_nav;
};

// Plays the user while the form is "shown": a prompter whose modal runs call
// the script and whose questions take the given answers.
class ScriptedDialogs : public qv::UiPrompter
{
public:
    std::function<bool()> script; // returns whether the form closed with OK
    QList<bool> answers;          // answers to the questions, in order (No when none is left)
    QStringList questions;
    QStringList errors;
    QStringList infos;
    int runs = 0;

    // One modal run of the form; true when it closed with OK.
    bool play()
    {
        ++runs;
        return script ? script() : false;
    }
    int exec(QDialog &) override { return play() ? 1 : 0; }
    bool question(QWidget *, const QString &text) override
    {
        questions << text;
        return answers.isEmpty() ? false : answers.takeFirst();
    }
    void error(QWidget *, const QString &text) override { errors << text; }
    void information(QWidget *, const QString &text) override { infos << text; }
    bool openFile(const QString &, std::function<void()>) override { return false; }
};

// A form without a window over an editor; the user is played by its ScriptedDialogs.
template <class Editor>
class ScriptedForm : public qv::DocExtension
{
public:
    template <class... Args>
    explicit ScriptedForm(Args &&...args)
        : editor(std::forward<Args>(args)...)
    {
        setDialogs(&user);
    }
    Editor editor;
    ScriptedDialogs user;
    qv::DocumentEditor &docEditor() override { return editor; }

    // Execute on the folder; res receives the answer's text.
    int run(IFolder *folder, int cmd, const char **res = nullptr)
    {
        const char *r = nullptr;
        const int code = Execute(cmd, 0, 0, folder, r);
        if (res)
            *res = r;
        return code;
    }

protected:
    qv::UiPrompter &ownDialogs() override { return user; }
    bool runWindow() override { return user.play(); }
};

// The key values of a result packet.
inline QList<int> keysOf(const char *res, const char *keyName)
{
    QList<int> keys;
    if (!res)
        return keys;
    qv::ClientDataSet ds;
    if (!ds.loadPacket(QByteArray(res)))
        return keys;
    for (ds.first(); !ds.eof(); ds.next())
        keys << ds.value(QString::fromUtf8(keyName)).toInt();
    return keys;
}

} // namespace qvtest
