// libFuzzer target: any bytes as a template, an animation and a scene, built
// by the loader next to the shipped data they may refer to. Bad data must
// be a LoadError, never a crash.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>

#include "game/session.h"
#include "platform/engine.h"

namespace fs = std::filesystem;

namespace {

// The shipped data, linked entry by entry, with room for the input beside it.
fs::path PrepareRoot() {
  fs::path root = fs::temp_directory_path() / ("fuzz-loader-" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root);  // files at the top (physics.json) are linked before any folder is made
  fs::path shipped = TD_ASSETS_DIR;
  for (auto& e : fs::directory_iterator(shipped)) {
    std::string name = e.path().filename().string();
    if (name == "templates" || name == "animations") {
      fs::create_directories(root / name);
      for (auto& inner : fs::directory_iterator(e.path())) fs::create_symlink(inner.path(), root / name / inner.path().filename());
    } else if (name != "scenes") {
      fs::create_directory_symlink(e.path(), root / name);
    }
  }
  fs::create_directories(root / "scenes");
  std::ofstream(root / "scenes" / "build.json") << R"({"scenes": ["Fuzz"]})";
  return root;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const fs::path root = [] {
    game::RegisterAllTypes();
    return PrepareRoot();
  }();
  std::string input(reinterpret_cast<const char*>(data), size);
  for (const char* f : {"templates/Fuzz.json", "animations/Fuzz.json", "scenes/Fuzz.json"})
    std::ofstream(root / f, std::ios::binary) << input;
  eng::Assets assets(root.string());
  eng::MemoryStore store;
  eng::RecordingAudioSink audio;
  eng::World world(assets, audio, store);
  try {
    if (eng::GameObject* o = assets.BuildTemplate(world, "Fuzz")) world.DiscardDetached(o);
  } catch (const eng::LoadError&) {
  }
  try {
    assets.Animation("Fuzz");
  } catch (const eng::LoadError&) {
  }
  try {
    for (eng::GameObject* o : assets.BuildScene(world, 0)) world.DiscardDetached(o);
  } catch (const eng::LoadError&) {
  }
  return 0;
}
