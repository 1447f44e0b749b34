// XdataTags.h: the application name under which the plug-in keeps tagged values in the
// extended data of drawing entities, and the tags it uses (values are texts unless said).
#pragma once

// The registered application of the plug-in's extended data.
constexpr const char* kXdataAppName = "Tessaplan";

namespace XdataTag {
constexpr int kFrameOwner = 0;    // on a frame entity: handle text of the keynote label it belongs to
constexpr int kKeynoteId = 1;     // keynote id of a label; property name of a user entity
constexpr int kKeynoteText = 2;   // keynote text of a label; value of a user entity
constexpr int kFrameHandle = 3;   // handle text of a label's frame entity, "0000" when it has none
constexpr int kFrameShape = 4;    // "circle", "ellipse", "hexagon", "octagon", "rectangle" or "none"
constexpr int kUserEntity = 7;    // "Yes" on a user entity
constexpr int kPosted = 101;      // 16-bit integer: 1 when the entity's values were posted
} // namespace XdataTag
