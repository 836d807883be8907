/*
 * A test navigator that records each ExecFolderCommand call into the public commands list: entity,
 * command, parameter texts, key value, command count and caller. It answers success with no data,
 * so tests can check which document commands a window asked the host for.
 */
#pragma once
// The recording navigator, also keeping every document command it is asked for.

#include "fakehost.h"

#include <QList>
#include <QString>
#include <QVariant>

namespace qvtest {

class CommandNavigator : public RecordingNavigator
{
public:
    struct Command
    {
        TGUID entity;
        int32_t cmd = 0;
        QStringList texts; // Filter, FilterCaption, Condition, Description, KeyFields
        QVariant keyValue;
        int32_t commands = 0;
        IQvUnknown *caller = nullptr;
    };
    QList<Command> commands;

    int32_t ExecFolderCommand(const TGUID &EntityGUID, int32_t Cmd, const TRefExecuteParam *Param, int32_t Commands,
                              IQvUnknown *Caller, const char *&Data) override
    {
        Command c;
        c.entity = EntityGUID;
        c.cmd = Cmd;
        // With a null Param, texts stays empty and keyValue stays null, so tests can tell that
        // case apart.
        if (Param) {
            c.texts = {QString::fromUtf8(Param->Filter), QString::fromUtf8(Param->FilterCaption),
                       QString::fromUtf8(Param->Condition), QString::fromUtf8(Param->Description),
                       QString::fromUtf8(Param->KeyFields)};
            c.keyValue = Param->KeyValue;
        }
        c.commands = Commands;
        c.caller = Caller;
        commands << c;
        // Every call is answered with null data and resOk.
        Data = nullptr;
        return resOk;
    }
};

} // namespace qvtest
