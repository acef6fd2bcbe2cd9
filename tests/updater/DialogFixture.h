#pragma once
// Tests of the update program's dialogs: a client pointed at a scripted
// update host, dialogs run by scripts, boxes recorded.

#include "ClientFixture.h"
#include "HostAnswers.h"
#include "ScriptedDialogs.h"
#include "updater/UpdateTexts.h"

class DialogTest : public UpdateClientFixture
{
protected:
    void SetUp() override
    {
        UpdateClientFixture::SetUp();
        __InitializeEnglishTexts();
        g_MessageBoxHook = RecordBox;
        client.displayName = TName("Timberfall");
        client.language = TName("en");
        client.timeout = 2.0f;
    }
    void TearDown() override
    {
        __InitializeEnglishTexts();
        UpdateClientFixture::TearDown();
    }

    // Three versions 1.0 to 1.2 of 2, 3 and 4 kilobytes.
    void OfferThreeVersions(int resultCode)
    {
        client.resultCode = resultCode;
        client.versions.Clear();
        for (int i = 0; i < 3; ++i)
        {
            TUpdateVersion version;
            version.name = TName(("1." + std::to_string(i)).c_str());
            version.kind = i;
            version.downloadSize = (2 + i) * 1024;
            version.description.Assign(("about 1." + std::to_string(i)).c_str());
            client.versions.Add(version);
        }
    }

    ScriptedDialogs dialogs;
};
