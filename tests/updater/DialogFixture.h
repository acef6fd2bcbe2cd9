#pragma once
// Tests of the update program's dialogs: a client pointed at a scripted
// update host, dialogs run by scripts, boxes recorded.

#include "EnvironmentOverride.h"
#include "HostAnswers.h"
#include "ScriptedDialogs.h"
#include "UpdaterFixture.h"
#include "updater/TUpdateClient.h"
#include "updater/TDownloadBuffer.h"
#include "updater/UpdateTexts.h"

#include <memory>

class DialogTest : public UpdaterTest
{
protected:
    void SetUp() override
    {
        UpdaterTest::SetUp();
        config = std::make_unique<EnvironmentOverride>("XDG_CONFIG_HOME", (folder->Path() / "config").string());
        __InitializeEnglishTexts();
        g_MessageBoxHook = RecordBox;
        client.project = TName("timberfall");
        client.displayName = TName("Timberfall");
        client.installedVersion = TName("1.0");
        client.language = TName("en");
        client.pollInterval = 0.005f;
        client.timeout = 2.0f;
    }
    void TearDown() override
    {
        __CloseSocket(&client);
        g_DownloadBuffer.header = TDownloadHeader();
        __InitializeEnglishTexts();
        hostSetting.reset();
        config.reset();
        UpdaterTest::TearDown();
    }

    void Use(UpdateHost& host)
    {
        hostSetting.reset();
        hostSetting = std::make_unique<EnvironmentOverride>(UpdateHostVariable,
                                                            "127.0.0.1:" + std::to_string(host.Port()));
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

    std::unique_ptr<EnvironmentOverride> config;
    std::unique_ptr<EnvironmentOverride> hostSetting;
    ScriptedDialogs dialogs;
    TUpdateClient client;
};
