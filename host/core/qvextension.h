#pragma once
// The user's report and service-command entries, and the plug-in libraries
// they and the folders use. A library is loaded on its first request, once per
// file, and stays loaded until the program ends.

#include "dynlib.h"
#include "qvIntrf.h"
#include "rowsource.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>
#include <vector>

class TQvExtLibrarysManager;

class TQvExtLibrary
{
public:
    enum State {
        NotLoaded,
        Loaded,
        Refused, // the module did not load or lacks an export; see Reason()
    };

    explicit TQvExtLibrary(QString path) : m_path(std::move(path)) {}

    // Loads the module, resolves "InitAppScreen" and "DeInitAppScreen", calls
    // InitAppScreen(hostApplication, nullptr), then resolves the other three.
    // A missing export refuses the library; error then holds the message for
    // the user. A module that does not load is refused without a message.
    bool Load(void *hostApplication, QString &error);

    const QString &Path() const { return m_path; }
    // Refuses the library without opening it (a name outside the plug-in folder).
    void Refuse(const QString &reason)
    {
        m_state = Refused;
        m_reason = reason;
    }
    State GetState() const { return m_state; }
    QString Reason() const { return m_reason; }

    // Null unless Loaded.
    TInitAppScreen InitAppScreen = nullptr;
    TDeInitAppScreen DeInitAppScreen = nullptr;
    TGetQvExtention GetQvExtention = nullptr;
    TGetSupportedQvExtentionCount GetSupportedQvExtentionCount = nullptr;
    TGetSupportedQvExtention GetSupportedQvExtention = nullptr;

private:
    QString m_path;
    State m_state = NotLoaded;
    QString m_reason;
    qv::DynamicLibrary m_module;
};

class TQvExtLibrarysManager
{
public:
    // hostDir: the host program's directory; hostApplication: handed to each
    // library's InitAppScreen.
    TQvExtLibrarysManager(QString hostDir, void *hostApplication);

    // hostDir + "/" + the library name of the metadata, as this platform names it.
    QString LibraryPath(const QString &fileName) const;

    // None for a blank path. Spellings of one file give one library, loaded on
    // the first request. A library refused for a missing export gives its
    // message in error on that first request only; later requests return the
    // refused library quietly.
    // A path that is not a file of hostDir itself (another folder, a "..", a
    // "\\") is refused before anything is opened, with its message on the first
    // request.
    TQvExtLibrary *GetLibrary(const QString &path, QString *error = nullptr);

    int Count() const { return int(m_libs.size()); }
    TQvExtLibrary *GetItem(int index) const { return m_libs.at(std::size_t(index)).get(); }

private:
    QString m_hostDir;
    void *m_app;
    std::vector<std::unique_ptr<TQvExtLibrary>> m_libs;
    QStringList m_keys;
};

class TQvExtention
{
public:
    virtual ~TQvExtention() = default;

    qint64 qvExt_id = 0;
    qint64 img_code = 0;
    qint64 entity_code = 0;
    QString qvExtName;   // menu caption
    QString qvExtDll;    // library, relative to the host's directory
    QString qvExtGUID;   // handed to GetQvExtention
    QString qvExtHint;
    QString qvExtParam1;
    QString qvExtParam2;
    QString addSpliter;  // "Y" or "N"

    bool Separator() const { return addSpliter == QLatin1String("Y"); }

    void LoadFromDataSet(const qv::RowSource &rows, int row, const std::vector<int> &columns);

    // The kept extension, obtained from the library on first use; none when the
    // GUID or library is empty or the library gives none. error: the library's
    // refusal, see TQvExtLibrarysManager::GetLibrary.
    IQvExtention *GetExtention(TQvExtLibrarysManager &libraries, QString *error = nullptr);

    // The extension's Execute; resUnsupported when there is none.
    int32_t Execute(TQvExtLibrarysManager &libraries, int32_t cmd, intptr_t param1, intptr_t param2,
                    IQvUnknown *host, const char *&res, QString *error = nullptr);

private:
    IQvExtention *m_ext = nullptr;
};

class TQvReport : public TQvExtention
{
};

class TQvSrvCmd : public TQvExtention
{
};

class TQvExtentions
{
public:
    virtual ~TQvExtentions() = default;
    virtual TQvExtention *Add() = 0;

    int Count() const { return int(m_items.size()); }
    TQvExtention *Items(int i) const { return m_items.at(std::size_t(i)).get(); }

    // "getUserReports" / "getUserCommands": one entry per row.
    bool LoadFrom(const qv::RowSource &rows, QString &error);

    // Runs entry i as a menu click does: command 0 with its two parameter texts.
    int32_t Click(int i, TQvExtLibrarysManager &libraries, IQvUnknown *host, QString *error = nullptr);

protected:
    std::vector<std::unique_ptr<TQvExtention>> m_items;
};

class TQvReports : public TQvExtentions
{
public:
    TQvExtention *Add() override;
};

class TQvSrvCmds : public TQvExtentions
{
public:
    TQvExtention *Add() override;
};
