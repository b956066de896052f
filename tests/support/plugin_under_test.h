// How the test programs reach the plug-in.
#pragma once

#include "host/standin_host.h"

namespace host {

// Loads the plug-in into `h` as its file: KorrinPlugin.dll on Windows, the KorrinPlugin
// module natively. A file loaded afresh starts with every service binding empty.
void LoadPluginFile(Host& h);

// True in builds whose platform operations are the programmable fake.
bool FakePlatform();

}  // namespace host
