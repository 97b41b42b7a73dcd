/*
 * Reads and writes hierarchy nodes and cameras as untagged fields in a fixed order. A node record
 * starts with its own version word and has grown at its end, so the reader stops where an older
 * record does. The node writer stamps the current version and emits everything; a camera has one
 * layout for all files.
 */
#include "render3d/DbNode.h"

#include "render3d/DbReader.h"
#include "render3d/DbVersion.h"
#include "render3d/DbWriter.h"

void ReadDbNode(CDbReader& in, CDbNode& node) {
  const uint32_t version = in.U32();
  if (version >= 1) {
    // The file keeps the names in another order than the record.
    node.name = in.String();
    node.fourthName = in.String();
    node.meshName = in.String();
    node.parentName = in.String();
    node.rotation = in.Quaternion();
    node.position = in.Vector();
    node.scale = in.Float();
  }
  // Assigned in both cases, so an older record read into an entry that already exists cannot keep
  // that entry's flags.
  node.flags = version >= 7 ? in.U32() : 0;
  if (version >= 9) in.Array(node.words);
  // Version 9 stops after the words; these three arrays arrived together and are read in the order
  // WriteDbNode emits them.
  if (version >= 10) {
    in.Array(node.pairs);
    in.Strings(node.names);
    in.Array(node.indices);
  }
}

void WriteDbNode(CDbWriter& out, const CDbNode& node) {
  out.U32(kDbCurrentVersion);
  out.String(node.name);
  out.String(node.fourthName);
  out.String(node.meshName);
  out.String(node.parentName);
  out.Quaternion(node.rotation);
  out.Vector(node.position);
  out.Float(node.scale);
  out.U32(node.flags);
  out.Array(node.words);
  out.Array(node.pairs);
  out.Strings(node.names);
  out.Array(node.indices);
}

void ReadDbCamera(CDbReader& in, CDbCamera& camera) {
  camera.name = in.String();
  camera.secondName = in.String();
  camera.rotation = in.Quaternion();
  camera.position = in.Vector();
  camera.fieldOfView = in.Float();
  camera.nearDistance = in.Float();
  camera.farDistance = in.Float();
  // Stored as read, with no check against a set of known kinds.
  camera.kind = in.U32();
}

void WriteDbCamera(CDbWriter& out, const CDbCamera& camera) {
  out.String(camera.name);
  out.String(camera.secondName);
  out.Quaternion(camera.rotation);
  out.Vector(camera.position);
  out.Float(camera.fieldOfView);
  out.Float(camera.nearDistance);
  out.Float(camera.farDistance);
  out.U32(camera.kind);
}
