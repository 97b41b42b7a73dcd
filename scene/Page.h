#pragma once

#include <memory>
#include <string>
#include <vector>

class CDirectDrawWindow;
class CItem;
class CJpegItem;
class CMenu;
class CScriptManager;

// One page of the engine menu: a background picture and the items its
// activation script makes, alive only while the page is active, and a page
// script that lives as long as the page. Main thread only.
class CPage {
 public:
  CPage() = default;
  virtual ~CPage();
  CPage(const CPage&) = delete;
  CPage& operator=(const CPage&) = delete;

  // Keeps the settings and loads the page script (when one is named) for the
  // menu. The page stays inactive. False when the name, the background or
  // the display is missing, or the page script does not load (logged).
  bool Create(const std::string& name, const std::string& backgroundFile, CDirectDrawWindow* display,
              const std::string& activationScript, const std::string& pageScript, CMenu* menu);
  // Frees the background, the page script and the items.
  void End();
  // Makes the background and runs the activation script once, so that it
  // creates the page's items; false (logged) when either fails.
  bool Activate();
  // Deletes the background and the items.
  void Deactivate();

  virtual void Update(int gameTimeMs);
  virtual void Draw();
  virtual void Refresh();
  virtual void PreRefresh();
  // Created again from its settings; it stays marked as it was.
  virtual void Reload();

  // The item joins the page (a null one is kept and skipped); false
  // (logged) when the page has an item of that exact name.
  bool AddItem(const std::string& name, CItem* item);
  // Takes the item out and deletes it through the core's items.
  bool SupItem(const std::string& name);
  // Null (logged) for an unknown name.
  CItem* FindItemPtr(const std::string& name) const;
  // Whether the item joined this page (silent, unlike FindItemPtr).
  bool Holds(const CItem* item) const;
  // Another page script (none for an empty path), under the page's handle.
  void ChangeScript(const std::string& script);
  // Queues ("Keyboard", "Esc") for the page script.
  void OnEscape();

  int GetScriptHandle() const { return m_scriptHandle; }
  const std::string& GetName() const { return m_name; }
  bool IsActive() const { return m_active; }
  CItem* GetBackground() const;
  size_t GetItemCount() const { return m_items.size(); }

 private:
  void DeleteItems();
  void UnloadScript();

  std::string m_backgroundFile;
  std::unique_ptr<CJpegItem> m_background;
  std::vector<CItem*> m_items;  // deleted through the core's items
  CMenu* m_menu = nullptr;
  CDirectDrawWindow* m_display = nullptr;
  std::string m_name;
  int m_scriptHandle = -1;
  CScriptManager* m_scriptManager = nullptr;
  std::string m_activationScript;
  std::string m_pageScript;
  bool m_active = false;
};
