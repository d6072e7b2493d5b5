/*
 * Tests showMessage while a ScriptedMessages is in scope: it answers dialogs from queued answers
 * and records each message shown.
 */
#include <gtest/gtest.h>

#include "platform/MessageDialog.h"

using namespace rendo::platform;

TEST(MessageDialog, ScriptAnswersInOrderThenCautiously) {
    ScriptedMessages script;
    script.answer(MsgResult::Ok);
    EXPECT_EQ(showMessage("続けますか？", MsgType::Confirmation, MsgButtons::OkCancel),
              MsgResult::Ok);
    // Once the queued answers run out, the cautious choice is returned: Cancel for OkCancel, No
    // for YesNo, and Yes when that is the only button.
    EXPECT_EQ(showMessage("もう一度？", MsgType::Confirmation, MsgButtons::OkCancel),
              MsgResult::Cancel);
    EXPECT_EQ(showMessage("終了しますか？", MsgType::Information, MsgButtons::YesNo),
              MsgResult::No);
    EXPECT_EQ(showMessage("失敗", MsgType::Error, MsgButtons::Yes), MsgResult::Yes);
    ASSERT_EQ(script.shown().size(), 4u);
    EXPECT_EQ(script.shown()[3].type, MsgType::Error);
    // texts() holds the message strings in the order they were shown.
    EXPECT_EQ(script.texts()[0], "続けますか？");
}

TEST(MessageDialog, ScriptsNestAndRestoreThePreviousPresenter) {
    ScriptedMessages outer;
    {
        // While inner exists it takes the messages; when it ends, outer takes them again and saw
        // nothing meanwhile.
        ScriptedMessages inner;
        showMessage("inner", MsgType::Warning);
        EXPECT_EQ(inner.shown().size(), 1u);
    }
    showMessage("outer", MsgType::Warning);
    ASSERT_EQ(outer.shown().size(), 1u);
    EXPECT_EQ(outer.shown()[0].text, "outer");
}
