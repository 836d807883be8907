/*
 * Loads each of the four command libraries, finds its exported entry and calls it with the status,
 * new, edit, delete and copy commands over a folder holding one selected row. For each library,
 * none of these calls may send a statement through the navigator, write through the result pointer
 * or leave the folder's reference count changed. Print and save are then called with no folder,
 * where the entry has nothing to act on.
 */
#include "fakehost.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

namespace {

struct Library
{
    const char *path, *entry;
};

const Library kLibraries[] = {{QV_BILLFORM, "BllExtExecute"},
                              {QV_ORDERFORM, "LoadOrderExtExecute"},
                              {QV_ACTFORM, "RecActExtExecute"},
                              {QV_ARRIVALCMD, "VslArrivalExtExecute"}};

} // namespace

TEST(CommandLibraryEntries, OtherCommandsSendNothingAndTouchNoResult)
{
    for (const Library &lib : kLibraries) {
        // RTLD_NOW resolves every symbol at load, so a library with an unresolved symbol fails
        // here, with dlerror's text, and not partway through a call.
        void *handle = dlopen(lib.path, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle, nullptr) << dlerror();
        auto entry = reinterpret_cast<TExtExecute>(dlsym(handle, lib.entry));
        ASSERT_NE(entry, nullptr) << lib.entry;

        qvtest::RecordingNavigator nav;
        qvtest::FakeFolder folder(&nav);
        folder.select(qvtest::packet({qvtest::intField("id")}, {{1}}));
        // Points at a known literal, so EXPECT_STREQ below catches any write through the result
        // pointer.
        const char *res = "untouched";
        for (int32_t cmd : {cmdGetStatus, cmdDocNew, cmdDocEdit, cmdDocDelete, cmdDocCopy})
            entry(cmd, 0, 0, &folder, &res);
        EXPECT_TRUE(nav.statements.isEmpty()) << lib.entry;
        EXPECT_STREQ(res, "untouched");
        EXPECT_EQ(folder.refs, 0);

        // No folder: nothing to act on, and nothing escapes.
        entry(cmdDocPrint, 0, 0, nullptr, &res);
        entry(cmdDocSaveToFile, 0, 0, nullptr, nullptr);
        dlclose(handle);
    }
}
