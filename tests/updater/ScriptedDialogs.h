#pragma once
// Runs dialogs without a window: each modal run opens the model, plays the
// next script of the queue on the dialog's thread, then applies queued
// changes until the dialog has ended (bounded, so a dialog that never ends
// fails the test instead of hanging it).

#include "platform/dialog/DialogModel.h"

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <functional>
#include <string>
#include <vector>

using TDialogScript = std::function<void(TDialogModel*)>;

class ScriptedDialogs
{
public:
    ScriptedDialogs()
    {
        g_DialogRunner = [this](TDialogModel* model) { return Run(model); };
    }
    ~ScriptedDialogs() { g_DialogRunner = nullptr; }
    ScriptedDialogs(const ScriptedDialogs&) = delete;
    ScriptedDialogs& operator=(const ScriptedDialogs&) = delete;

    // Scripts for the next modal runs, in order.
    std::deque<TDialogScript> scripts;
    // The caption of every dialog run so far.
    std::vector<std::string> shown;

private:
    int Run(TDialogModel* model)
    {
        model->BeginModal();
        model->OnOpen();
        shown.push_back(model->caption);
        if (!scripts.empty())
        {
            TDialogScript script = std::move(scripts.front());
            scripts.pop_front();
            script(model);
        }
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!model->Ended() && std::chrono::steady_clock::now() < until)
        {
            model->WaitForPosted(20);
            model->ApplyPosted();
        }
        EXPECT_TRUE(model->Ended()) << "the dialog never ended";
        model->ApplyPosted();
        model->EndModal();
        return model->Ended() ? model->Result() : -2;
    }
};
