#pragma once
// A client of "timberfall" 1.0 that polls every 5 ms, with a configuration
// folder of the test's own; Use points it at a scripted update host.

#include "EnvironmentOverride.h"
#include "UpdateHost.h"
#include "UpdaterFixture.h"
#include "updater/TDownloadBuffer.h"
#include "updater/TUpdateClient.h"

#include <memory>
#include <string>

class UpdateClientFixture : public UpdaterTest
{
protected:
    void SetUp() override
    {
        UpdaterTest::SetUp();
        config = std::make_unique<EnvironmentOverride>("XDG_CONFIG_HOME", (folder->Path() / "config").string());
        client.project = TName("timberfall");
        client.installedVersion = TName("1.0");
        client.pollInterval = 0.005f;
    }
    void TearDown() override
    {
        __CloseSocket(&client);
        g_DownloadBuffer.header = TDownloadHeader();
        hostSetting.reset();
        config.reset();
        UpdaterTest::TearDown();
    }

    // Points the client at the host for the rest of the test.
    void Use(UpdateHost& host)
    {
        hostSetting.reset();
        hostSetting = std::make_unique<EnvironmentOverride>(UpdateHostVariable,
                                                            "127.0.0.1:" + std::to_string(host.Port()));
    }

    std::unique_ptr<EnvironmentOverride> config;
    std::unique_ptr<EnvironmentOverride> hostSetting;
    TUpdateClient client;
};
