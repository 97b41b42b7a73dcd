/*
 * Runs a zone change as a state machine that moves on by at most one state per Step call. The view
 * turn, the switch and the movie are each started in one step, and the two waiting states repeat
 * until the view is stable or the video has ended. The final step makes the sequence idle again.
 */
#include "core/ZoneGoto.h"

#include "core/Core.h"
#include "scene/Scene.h"

namespace {

// States of the zone sequence.
enum ZoneGotoState {
  kTurnView = 0,
  kWaitViewStable = 5,
  kSwitch = 7,
  kPlayMovie = 10,
  kWaitMovieEnd = 15,
  kFinish = 20,
};

}  // namespace

void CZoneGoto::Start(const std::string& decor, const std::string& scene, const std::string& view,
                      const std::string& video, const std::string& turnToView) {
  m_decor = decor;
  m_scene = scene;
  m_view = view;
  m_video = video;
  m_turnToView = turnToView;
  m_running = true;
}

void CZoneGoto::Step(CCore& core) {
  if (!m_running) return;
  switch (m_state) {
    case kTurnView:
      if (CScene* scene = core.GetCurScenePtr()) scene->View(m_turnToView, 1);
      m_state = kWaitViewStable;
      break;
    case kWaitViewStable: {
      // Without a scene there is no view to wait for.
      const CScene* scene = core.GetCurScenePtr();
      if (scene == nullptr || scene->IsViewStable()) m_state = kSwitch;
      break;
    }
    case kSwitch:
      core.RequestStateLevel(m_decor, m_scene, m_view);
      m_state = kPlayMovie;
      break;
    case kPlayMovie:
      core.QueuePlayVideo(m_video, -1, -1, -1, -1, "");
      m_state = kWaitMovieEnd;
      break;
    case kWaitMovieEnd:
      if (!core.IsVideoPlaying()) m_state = kFinish;
      break;
    default:
      // Start does not set the state, so it is put back here for the next sequence to begin with
      // the view turn.
      m_state = kTurnView;
      m_running = false;
      break;
  }
}
