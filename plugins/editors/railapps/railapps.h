#pragma once
// The GU-12 application editor: the railway's application for the carriage of
// goods, of which we keep the number, the date, the declared wagons and weight.

#include "editorform.h"

namespace railapps {
qv::RecordSpec gu12Spec();
}

// A single-record editor whose save answers with the new key in its first
// column, whatever that column is called.
class Gu12Editor : public qv::RecordEditor
{
public:
    Gu12Editor();
    bool saveDocument() override;
    bool editsAnySelection() const override { return false; }

private:
    bool keyReplyOk(const QByteArray &reply);
};

class TfGU12 : public qv::EditorForm
{
public:
    TfGU12();
    Gu12Editor &editor() { return m_editor; }
    qv::DocumentEditor &docEditor() override { return m_editor; }
    // The status also offers printing for one selected application; the print
    // command itself stays unsupported.
    int32_t Execute(int32_t Cmd, intptr_t Param1, intptr_t Param2, IQvUnknown *Host, const char *&Res) override;

private:
    Gu12Editor m_editor;
    TExtentionStatus m_gu12Status{};
};
