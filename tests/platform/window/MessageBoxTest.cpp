/*
 * Checks that without a display a message box does not wait, but writes its title and text to
 * stderr as UTF-8 and returns its default button.
 */
#include "platform/window/MessageBox.h"

#include "WindowFixture.h"

TEST_F(WindowTest, HeadlessAMessageBoxAnswersItsDefaultButtonAtOnce)
{
    // MB_RETRYCANCEL has two buttons, so MB_DEFBUTTON3 points at none and the first one, IDRETRY,
    // is the answer.
    const struct
    {
        UINT type;
        int answer;
    } cases[] = {
        {MB_OK | MB_ICONERROR | MB_SYSTEMMODAL, IDOK},
        {MB_YESNO, IDYES},
        {MB_YESNO | MB_DEFBUTTON2, IDNO},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
        {MB_RETRYCANCEL | MB_DEFBUTTON3, IDRETRY},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDRETRY},
    };
    for (const auto& box : cases)
    {
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(MessageBoxA(nullptr, "Adapter 0 on caf\xe9", "Graphics", box.type), box.answer);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "[Graphics]\nAdapter 0 on caf\xc3\xa9\n");
    }
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(MessageBoxW(nullptr, u"\u20ac", u"Wide", MB_OKCANCEL), IDOK);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "[Wide]\n\xe2\x82\xac\n");
}
