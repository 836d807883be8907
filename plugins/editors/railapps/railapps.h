#pragma once
// The GU-12 application editor: the railway's application for the carriage of
// goods, of which we keep the number, the date, the declared wagons and weight.

#include "editorform.h"

namespace railapps {
qv::RecordSpec gu12Spec();
}

// A single-record editor; its save answers with the new key in its first
// column, whatever that column is called.
class Gu12Editor : public qv::RecordEditor
{
public:
    Gu12Editor();
    bool editsAnySelection() const override { return false; }
};

class TfGU12 : public qv::RecordForm
{
public:
    TfGU12();
    Gu12Editor &editor();

protected:
    int32_t extraCommands(int count) override;
};
