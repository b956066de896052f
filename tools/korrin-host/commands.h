// korrin-host's commands, one {name, handler} row each. A handler runs on a session whose
// plug-in is loaded, returns the exit code, and throws Failure when it can't go on.
#pragma once

#include <cstddef>
#include <string_view>

#include "session.h"

namespace tool {

struct Command {
  std::string_view name;
  int (*run)(Session& s);
  std::size_t minWords, maxWords;  // words after the command, the plug-in included
  std::string_view missing;        // what to say when words are missing
  std::string_view tooMany;        // and when there are too many
  bool takesReceiver;              // --on belongs to it
};

int List(Session& s);   // list_check.cpp
int Check(Session& s);  // list_check.cpp
int Call(Session& s);   // call.cpp
int New(Session& s);    // new_instance.cpp

// The commands, in the order the usage lists them.
inline constexpr Command kCommands[] = {
    {"list", &List, 1, 1, "name the plug-in file", "takes the plug-in file alone", false},
    {"call", &Call, 2, static_cast<std::size_t>(-1), "name the method to call after the plug-in",
     "", true},
    {"new", &New, 2, 2, "name the class after the plug-in",
     "takes the plug-in and a class name, nothing more", false},
    {"check", &Check, 1, 1, "name the plug-in file", "takes the plug-in file alone", false},
};

}  // namespace tool
