// Releases the level's enemies wave by wave, runs the countdown between
// waves and its early-call bonus, and declares victory once everything the
// last wave brought is gone. Circle_Spawn is a wave's call icon; Wingame
// decorates the victory panel.
#pragma once
#include <vector>

#include "platform/engine.h"

namespace battle {

// One group of a wave: `number` copies of one template on one path.
struct EnemyInfo {
  ENG_RECORD(EnemyInfo)
  static void Reflect(eng::Reflector<EnemyInfo>& r) {
    r.field("EnemyPref", &EnemyInfo::EnemyPref);
    r.field("number", &EnemyInfo::number);
    r.field("Path", &EnemyInfo::Path);
    r.field("positon_spawn", &EnemyInfo::positon_spawn);
  }
  eng::TemplateRef EnemyPref;
  int number = 0;
  eng::Ref<eng::GameObject> Path;
  eng::Ref<eng::GameObject> positon_spawn;
};

struct Wave {
  ENG_RECORD(Wave)
  static void Reflect(eng::Reflector<Wave>& r) {
    r.field("enemyType", &Wave::enemyType);
    r.field("iconSkull", &Wave::iconSkull);
  }
  std::vector<EnemyInfo> enemyType;
  // Call icons: each object also carries a Circle_Spawn and a Button.
  std::vector<eng::Ref<eng::Image>> iconSkull;
};

class WaveSpawnManager : public eng::Behaviour {
  ENG_COMPONENT(WaveSpawnManager)
  // waves; time_to_spawn_1_enemy, time_to_different_Type_Enemy and
  // countToNextWave in seconds
  static void Reflect(eng::Reflector<WaveSpawnManager>& r);

  std::vector<Wave> waves;
  float time_to_spawn_1_enemy = 1;
  float time_to_different_Type_Enemy = 1;
  float countToNextWave = 20;
  bool firstTime = true;
  bool finishrespawn = true;
  float _time = 0;
  int CurrentWave = 0;
  int MaxWave = 0;
  static inline eng::Ref<WaveSpawnManager> _instance;
  eng::Ref<eng::Text> _waveText;
  std::vector<eng::Ref<eng::GameObject>> TotalEnemy;  // the last wave's, still tracked

  void Awake() override;
  void Start() override;
  void Update() override;
  void Validate(eng::LoadContext& ctx) const override;

  void SpawnNow();
  eng::Routine Spawn();
  void Instance_Enemy(const eng::TemplateRef& enemyPref, eng::GameObject* path, eng::GameObject* position);
  void RemoveNull();
  void CheckEnemyToWin();
  void WinPanel();

 private:
  void ShowWaveText();
  void HideIcons(Wave& wave);
};

class Circle_Spawn : public eng::Behaviour {
  ENG_COMPONENT(Circle_Spawn)
  // Right, Left, Up, Down: the screen side of this icon's direction marker
  static void Reflect(eng::Reflector<Circle_Spawn>& r);

  bool Right = false;
  bool Left = false;
  bool Up = false;
  bool Down = false;
  eng::Ref<eng::GameObject> Direction;
  eng::Vec3 pos_text;
  eng::Ref<eng::GameObject> goldtext;
  // Beside the first lit icon of the coming wave: what the wave brings and
  // the bonus a call would pay now.
  eng::TemplateRef preview;

  void Awake() override;
  void Update() override;
  void OnDisable() override;
  void Spawn_Now();
  void Active_Direction();
  void Disactive_Direction();

 private:
  void ShowPreview();
  void PlacePreview(const eng::ScreenFrame& f);
  void HidePreview();
  eng::Ref<eng::GameObject> shown_;
  eng::Vec2 placedFor_;  // the camera the preview was placed for
  eng::Vec2 placedOn_;   // and the display's size
  size_t menusFor_ = 0;  // and the world menus open
};

class Wingame : public eng::Behaviour {
  ENG_COMPONENT(Wingame)
  // Star: small star effect template, copied `number` times
  static void Reflect(eng::Reflector<Wingame>& r);

  eng::TemplateRef Star;
  int number = 0;

  void Start() override;
};

}  // namespace battle
