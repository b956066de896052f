// The system methods whose result the machine plays no part in: two that do nothing on
// Windows and two that always answer nil. Every other system method reads or changes the
// machine, and has no model.
#include "reference/model_families.h"

namespace korrin::reference::models {

namespace {

std::optional<Expected> Nothing(std::vector<ModelValue>&) { return Expected{ModelNil{}}; }

constexpr ModelRow kRows[] = {
    {"ObscureCursor", &Nothing},
    {"FlashMenuBar", &Nothing},
    {"NewFolderItemFSSpec(fsspec as memoryblock) as FolderItem", &Nothing},  // the block unread
    {"NewFolderItemFSRef(fsref as memoryblock) as FolderItem", &Nothing},
};

}  // namespace

std::span<const ModelRow> SystemModels() { return kRows; }

}  // namespace korrin::reference::models
