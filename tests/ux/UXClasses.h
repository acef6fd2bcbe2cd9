#pragma once
// The control classes' array managers of the test's own, over the current
// cluster registry and UX manager (a UX world's, UXWorld.h, which brings the
// layers): records are made in code into the managers' arrays, so that the
// manager's unload releases their callbacks and the image writer sees them.
// Remove releases every record's callbacks and empties the arrays.
#include "ux/controls/TButton.h"
#include "ux/controls/TCheckBox.h"
#include "ux/controls/TComboBox.h"
#include "ux/manager/TControlManager.h"
#include "ux/forms/TForm.h"
#include "ux/controls/TGridView.h"
#include "ux/controls/TLabel.h"
#include "ux/controls/TPictureBox.h"
#include "ux/controls/TSelector.h"
#include "ux/controls/TSlider.h"
#include "ux/controls/TTextBox.h"
#include "ux/controls/TTrackBar.h"
#include "ux/controls/TVScroller.h"

#include <memory>
#include <tuple>
#include <vector>

class TUXClasses
{
public:
    void Install()
    {
        std::apply([](auto&... slot) { (slot.Install(), ...); }, slots);
    }
    void Remove()
    {
        std::apply([](auto&... slot) { (slot.Remove(), ...); }, slots);
    }

    // count records of class T, default-constructed, as T's array.
    template <class T>
    T* Make(int count)
    {
        TSlot<T>& slot = std::get<TSlot<T>>(slots);
        slot.records.assign(static_cast<size_t>(count), T());
        slot.manager->SetArray(T::TypeId, slot.records.data(), count);
        return slot.records.data();
    }
    template <class T>
    TControlManagerTemplate<T>& Manager()
    {
        return *std::get<TSlot<T>>(slots).manager;
    }
    // Every manager, as the image writer takes them.
    std::vector<TClusterManager*> Managers()
    {
        std::vector<TClusterManager*> managers;
        std::apply([&](auto&... slot) { (managers.push_back(slot.manager.get()), ...); }, slots);
        return managers;
    }

private:
    template <class T>
    struct TSlot
    {
        void Install()
        {
            manager = std::make_unique<TControlManagerTemplate<T>>("TTestClass", &T::Description());
        }
        void Remove()
        {
            if (!manager)
                return;
            for (int i = 0; i < manager->GetCount(); ++i)
                manager->GetControl(i)->ReleaseEvents();
            for (T& record : records)
                record.ReleaseEvents();
            manager->SetArray(T::TypeId, nullptr, 0);
            manager.reset();
            records.clear();
        }
        std::unique_ptr<TControlManagerTemplate<T>> manager;
        std::vector<T> records;
    };

    std::tuple<TSlot<UX::TGridView>, TSlot<UX::TCheckBox>, TSlot<UX::TComboBox>, TSlot<UX::TForm>,
               TSlot<UX::TLabel>, TSlot<UX::TPictureBox>, TSlot<UX::TSelector>, TSlot<UX::TSlider>,
               TSlot<UX::TTextBox>, TSlot<UX::TTrackBar>, TSlot<UX::TVScroller>, TSlot<UX::TButton>>
        slots;
};
