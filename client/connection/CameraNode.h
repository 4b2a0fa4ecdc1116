#pragma once

#include <cstdint>

// The connection panel's tree item of a camera or recorder, opaque outside the panel.
using TreeItemHandle = void*;

// One camera of a connected recorder, by channel slot (recorder slot x 16 + camera index).
// Created and freed by the connection panel on the user-interface thread; other threads only read
// it through the shared state's cameraNodes table while the recorder is connected.
struct CameraNode {
    std::int32_t handle = -1; // the recorder's SDK handle
    char name[16] = {};       // "Camera %d", 1-based
    std::int32_t slot = 0;
    std::int32_t recorderSlot = 0;
    TreeItemHandle treeItem = nullptr;
};

// Marks a camera's tree item as shown in a division or not; the connection panel implements it.
class ITreeMarker {
public:
    virtual void MarkTreeItem(TreeItemHandle item, bool shown) = 0;

protected:
    ~ITreeMarker() = default;
};
