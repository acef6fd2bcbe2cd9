/*
 * Lets a test see which device hooks the engine fires and in what order. Listeners given the same
 * journal write into one sequence, where the label tells them apart. No hook changes the listener
 * itself, so the only behaviour a test can steer is the answer to a window message.
 */
#pragma once
// A device listener of the recording back end: journals every hook as
// "<label>.<hook>" and answers window messages with a chosen value.
#include "RenderJournal.h"
#include "engine/renderinterfaces/TDeviceMethods.h"

#include <string>

class TRecordingDeviceListener : public TDeviceMethods
{
public:
    TRecordingDeviceListener(TRenderJournal& journal, const char* label) : journal(journal), label(label) {}

    void OnDeviceActivate() override { journal.Add(label, "OnDeviceActivate"); }
    void OnDeviceDeactivate() override { journal.Add(label, "OnDeviceDeactivate"); }
    void OnDeviceChanged() override { journal.Add(label, "OnDeviceChanged"); }
    void OnDeviceLost() override { journal.Add(label, "OnDeviceLost"); }
    void OnDeviceRelease() override { journal.Add(label, "OnDeviceRelease"); }
    void OnDeviceRestore() override { journal.Add(label, "OnDeviceRestore"); }
    void OnDeviceReset() override { journal.Add(label, "OnDeviceReset"); }
    void OnDeviceCreated() override { journal.Add(label, "OnDeviceCreated"); }
    void OnDeviceDestroyed() override { journal.Add(label, "OnDeviceDestroyed"); }
    void OnRenderTargetsCreated() override { journal.Add(label, "OnRenderTargetsCreated"); }
    int OnDeviceMessage(int32_t message, int32_t wparam, int32_t lparam) override
    {
        journal.Add(label, "OnDeviceMessage", message, wparam, lparam);
        return messageAnswer;
    }

    // Held by reference, so the journal has to outlive the listener.
    TRenderJournal& journal;
    std::string label;
    // Returned for any message, whatever its number or parameters; a test overwrites it to claim
    // messages.
    int messageAnswer = NotHandled;
};
