#pragma once
// The device variables the device manager and its loop read. Their handlers
// act only once the game window exists; before that a value is only stored
// and the device creation reads it. The four-float variables are read as
// their first two components, the others as integers.

#include "engine/system/variables/TVariable.h"

namespace DeviceVariables {

extern TVariable& videoAspectRatio; // device_video_aspectratio
extern TVariable& adapter;          // device_adapter
extern TVariable& position;         // device_pos
extern TVariable& size;             // device_size
extern TVariable& windowed;         // device_windowed
extern TVariable& verticalSync;     // device_verticalsyn
extern TVariable& refreshRate;      // device_refreshrate
extern TVariable& constructorMode;  // device_ctor
extern TVariable& disableDeactivate; // disable_deactivate
extern TVariable& windowTitle;      // window_title
extern TVariable& cursorShow;       // device_cursor_show
extern TVariable& cursorClip;       // device_cursor_clip
extern TVariable& frameLatency;     // device_frame_latency
extern TVariable& screenshotName;   // screenshot_name
extern TVariable& gameGamma;        // game_gamma
extern TVariable& deviceGamma;      // device_gamma
extern TVariable& presentFlush;     // device_present_flush
extern TVariable& interleaveFlush;  // device_present_interleave_flush

// Writes a value without calling the handler or marking the variable
// modified: the device publishing its own state.
void Store(TVariable& variable, const TVariableValue& value);
// Writes a value and marks it modified (so command_save writes it), without
// calling the handler: a change the device made itself.
void StoreChanged(TVariable& variable, const TVariableValue& value);

inline int ReadInt(const TVariable& variable) { return variable.GetValue().ToInt(); }
// The first two components of a four-float variable.
inline float ReadX(const TVariable& variable) { return variable.GetValue().x; }
inline float ReadY(const TVariable& variable) { return variable.GetValue().y; }

} // namespace DeviceVariables
