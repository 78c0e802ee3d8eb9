// Task queues and message retrieval in Windows 3.1's order: posted messages, then WM_QUIT,
// then input, then WM_PAINT (parents before children), then WM_TIMER.
#include "platform/core/clock.h"
#include "platform/core/machine.h"
#include "platform/user/menus/menubar.h"
#include "platform/user/window.h"

#include <algorithm>
#include <deque>

namespace px::user {

namespace {

struct QueuedInput {
  MSG msg;
  int vk = 0;                       // key or button whose state changes with this message
  bool down = false;
  std::uint64_t serial = 0;         // the order of all input, mouse and keys
};

// Keys wait in one queue of the system and go to the window that has the focus (else the
// active window, as system keys) when a task takes them, as in Windows: a key down that
// moves the focus sends its key up to the new focus.
struct KeyInput {
  QueuedInput in;
  bool sys = false;                 // WM_SYSKEY* whoever takes it (Alt held, F10)
};

struct SystemQueue {
  std::deque<KeyInput> keys;
  std::uint64_t nextSerial = 1;
};

SystemQueue& systemQueue() { return px::machine().state<SystemQueue>(); }

struct TaskQueue {
  std::deque<MSG> posted;
  std::deque<QueuedInput> input;
  bool quit = false;
  int quitCode = 0;
  MSG last;                         // the last message retrieved (GetMessageTime/Pos)
  bool lastPeekEmpty = false;       // the previous PeekMessage found nothing...
  std::uint64_t lastPeekReads = 0;  // ...and the program has not read the clock since
};

TaskQueue& queueOf(Task* task) { return task->data<TaskQueue>(); }

MSG makeMsg(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  MSG m;
  m.hwnd = hwnd;
  m.message = message;
  m.wParam = wParam;
  m.lParam = lParam;
  m.time = static_cast<DWORD>(px::clock().now());
  m.pt = state().cursor;
  return m;
}

struct Filter {
  HWND hwnd = 0;
  UINT first = 0;
  UINT last = 0;

  bool inRange(UINT message) const { return (first == 0 && last == 0) || (message >= first && message <= last); }
  // A window filter takes the window and every window below it.
  bool takesWindow(HWND h) const {
    if (hwnd == 0 || h == hwnd) return true;
    Window* w = window(h);
    Window* f = window(hwnd);
    return w && f && isDescendant(f, w);
  }
  bool takes(const MSG& m) const { return inRange(m.message) && takesWindow(m.hwnd); }
};

bool takeFrom(std::deque<MSG>& queue, const Filter& f, bool remove, MSG* out) {
  for (auto it = queue.begin(); it != queue.end(); ++it) {
    if (!f.takes(*it)) continue;
    *out = *it;
    if (remove) queue.erase(it);
    return true;
  }
  return false;
}

// The window a queued key goes to now, with its message; nullptr when no window takes keys.
Window* keyTarget(const KeyInput& key, MSG* routed) {
  UserState& s = state();
  Window* target = window(s.focus);
  bool sys = key.sys;
  if (!target) {
    target = window(s.active);
    sys = true;
  }
  if (!target || !target->task || target->task->state == Task::State::Ended) return nullptr;
  *routed = key.in.msg;
  routed->hwnd = target->handle;
  const bool isDown = routed->message == WM_KEYDOWN || routed->message == WM_SYSKEYDOWN;
  routed->message = isDown ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
  return target;
}

// Keys at the head of the system queue that no window can take are dropped; their key state
// moves on all the same.
void dropUntakenKeys() {
  auto& keys = systemQueue().keys;
  MSG routed;
  while (!keys.empty() && !keyTarget(keys.front(), &routed)) {
    applyKeyTransition(keys.front().in.vk, keys.front().in.down);
    keys.pop_front();
  }
}

// The first key of the system queue for this task that the filter takes.
std::deque<KeyInput>::iterator firstKeyFor(Task* task, const Filter& f, MSG* routed) {
  dropUntakenKeys();
  auto& keys = systemQueue().keys;
  for (auto it = keys.begin(); it != keys.end(); ++it) {
    Window* target = keyTarget(*it, routed);
    if (target && target->task == task && f.takes(*routed)) return it;
  }
  return keys.end();
}

// Input waits in the task's queue or keys in the system's. When neither does there is no
// input to take and no untaken key to drop, so retrieval need not look.
bool inputWaiting(const TaskQueue& q) { return !q.input.empty() || !systemQueue().keys.empty(); }

bool takeInput(Task* task, std::deque<QueuedInput>& queue, const Filter& f, bool remove, MSG* out) {
  auto mouse = std::find_if(queue.begin(), queue.end(), [&f](const QueuedInput& in) { return f.takes(in.msg); });
  MSG routed;
  auto key = firstKeyFor(task, f, &routed);
  const bool haveKey = key != systemQueue().keys.end();
  if (haveKey && (mouse == queue.end() || key->in.serial < mouse->serial)) {
    *out = routed;
    if (remove) {
      applyKeyTransition(key->in.vk, key->in.down);
      keyTaken(routed);
      systemQueue().keys.erase(key);
    }
    return true;
  }
  if (mouse == queue.end()) return false;
  *out = mouse->msg;
  if (remove) {
    if (mouse->vk) applyKeyTransition(mouse->vk, mouse->down);
    queue.erase(mouse);
  }
  return true;
}

bool paintFor(Task* task, const Filter& f, MSG* out) {
  if (!f.inRange(WM_PAINT)) return false;
  for (Window* w : allWindows()) {
    if (w->task != task || !w->updatePending || !reallyVisible(w) || !f.takesWindow(w->handle)) continue;
    *out = makeMsg(w->handle, WM_PAINT, 0, 0);
    return true;
  }
  return false;
}

bool timerFor(Task* task, const Filter& f, bool remove, MSG* out) {
  if (!f.inRange(WM_TIMER)) return false;
  Timer* best = nullptr;
  for (auto& t : state().timers) {
    if (t->task != task || !t->pending || !f.takesWindow(t->hwnd)) continue;
    if (!best || t->pendingSince < best->pendingSince) best = t.get();
  }
  if (!best) return false;
  *out = makeMsg(best->hwnd, WM_TIMER, best->id, 0);
  if (best->proc) out->lParam = reinterpret_cast<LPARAM>(best->proc);
  if (remove) best->pending = false;
  return true;
}

bool retrieve(Task* task, const Filter& f, bool remove, MSG* out) {
  TaskQueue& q = queueOf(task);
  if (takeFrom(q.posted, f, remove, out)) return true;
  if (q.quit && f.inRange(WM_QUIT)) {
    *out = makeMsg(0, WM_QUIT, static_cast<WPARAM>(q.quitCode), 0);
    if (remove) q.quit = false;
    return true;
  }
  if (inputWaiting(q) && takeInput(task, q.input, f, remove, out)) return true;
  if (paintFor(task, f, out)) return true;
  return timerFor(task, f, remove, out);
}

bool has(Task* task, const Filter& f) {
  MSG scratch;
  return retrieve(task, f, false, &scratch);
}

Task* currentTaskOrNull() { return scheduler().currentTask(); }

void noteRetrieved(TaskQueue& q, const MSG& m) {
  q.last = m;
  q.lastPeekEmpty = false;
  px::clock().noteRetrieval();
}

bool postTo(Task* task, const MSG& m, bool front) {
  if (!task || task->state == Task::State::Ended) return false;
  auto& posted = queueOf(task).posted;
  if (front)
    posted.push_front(m);
  else
    posted.push_back(m);
  return true;
}

}  // namespace

bool taskHasWork(Task* task) { return has(task, Filter{}); }

void dropQueuedFor(Window* w) {
  if (!w->task) return;
  TaskQueue& q = queueOf(w->task);
  auto forWindow = [h = w->handle](const MSG& m) { return m.hwnd == h; };
  q.posted.erase(std::remove_if(q.posted.begin(), q.posted.end(), forWindow), q.posted.end());
  // Dropped input still moves the key state on.
  for (const auto& in : q.input)
    if (forWindow(in.msg) && in.vk) applyKeyTransition(in.vk, in.down);
  q.input.erase(std::remove_if(q.input.begin(), q.input.end(), [&](const QueuedInput& in) { return forWindow(in.msg); }),
                q.input.end());
}

void postInput(Window* target, UINT msg, WPARAM wParam, LPARAM lParam, int vk, bool down) {
  if (!target || !target->task || target->task->state == Task::State::Ended) {
    if (vk) applyKeyTransition(vk, down);
    return;
  }
  queueOf(target->task).input.push_back(
      QueuedInput{makeMsg(target->handle, msg, wParam, lParam), vk, down, systemQueue().nextSerial++});
}

void postKeyInput(UINT msg, WPARAM wParam, LPARAM lParam, int vk, bool down, bool sys) {
  SystemQueue& q = systemQueue();
  q.keys.push_back(KeyInput{QueuedInput{makeMsg(0, msg, wParam, lParam), vk, down, q.nextSerial++}, sys});
}

void postFront(Window* target, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (target) postTo(target->task, makeMsg(target->handle, msg, wParam, lParam), true);
}

LRESULT send(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Window* w = window(hwnd);
  if (!w) return 0;
  auto call = [hwnd, msg, wParam, lParam]() -> LRESULT {
    Window* target = window(hwnd);
    return target && target->proc ? target->proc(hwnd, msg, wParam, lParam) : 0;
  };
  if (!w->task) return call();
  return scheduler().sendTo(w->task, call);
}

}  // namespace px::user

using namespace px;
using namespace px::user;

LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (hwnd == HWND_BROADCAST) {
    for (HWND h : topLevelWindows())
      if (IsWindow(h)) send(h, msg, wParam, lParam);
    return 0;
  }
  if (!window(hwnd, "SendMessage")) return 0;
  return send(hwnd, msg, wParam, lParam);
}

BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (hwnd == HWND_BROADCAST) {
    for (HWND h : topLevelWindows()) {
      Window* w = window(h);
      if (w) postTo(w->task, makeMsg(h, msg, wParam, lParam), false);
    }
    return TRUE;
  }
  if (hwnd == 0) return postTo(currentTaskOrNull(), makeMsg(0, msg, wParam, lParam), false) ? TRUE : FALSE;
  Window* w = window(hwnd, "PostMessage");
  if (!w) return FALSE;
  return postTo(w->task, makeMsg(hwnd, msg, wParam, lParam), false) ? TRUE : FALSE;
}

BOOL PostAppMessage(HTASK task, UINT msg, WPARAM wParam, LPARAM lParam) {
  return postTo(scheduler().find(task), makeMsg(0, msg, wParam, lParam), false) ? TRUE : FALSE;
}

void PostQuitMessage(int exitCode) {
  Task* task = currentTaskOrNull();
  if (!task) return;
  TaskQueue& q = queueOf(task);
  q.quit = true;
  q.quitCode = exitCode;
}

BOOL GetMessage(MSG* msg, HWND hwnd, UINT first, UINT last) {
  Task* task = currentTaskOrNull();
  if (!task || !msg) return FALSE;
  const Filter f{hwnd, first, last};
  for (;;) {
    if (retrieve(task, f, true, msg)) {
      noteRetrieved(queueOf(task), *msg);
      return msg->message == WM_QUIT ? FALSE : TRUE;
    }
    scheduler().block([task, f] { return has(task, f); });
  }
}

BOOL PeekMessage(MSG* msg, HWND hwnd, UINT first, UINT last, UINT flags) {
  Task* task = currentTaskOrNull();
  if (!task || !msg) return FALSE;
  const Filter f{hwnd, first, last};
  const bool remove = (flags & PM_REMOVE) != 0;
  TaskQueue& q = queueOf(task);
  if (retrieve(task, f, remove, msg)) {
    noteRetrieved(q, *msg);
    return TRUE;
  }
  if (flags & PM_NOYIELD) return FALSE;
  // Nothing waits. A program that peeks twice in a row without reading the clock, and has no
  // other message either, is idle: park it until something arrives or time moves on.
  // Otherwise let the others (and the driver) run.
  Clock& c = px::clock();
  if (q.lastPeekEmpty && q.lastPeekReads == c.readSerial() && !taskHasWork(task)) {
    const TimeMs parkedAt = c.now();
    scheduler().block([task, parkedAt] { return taskHasWork(task) || px::clock().now() != parkedAt; });
  } else {
    scheduler().yield();
  }
  TaskQueue& again = queueOf(task);
  if (retrieve(task, f, remove, msg)) {
    noteRetrieved(again, *msg);
    return TRUE;
  }
  again.lastPeekEmpty = true;
  again.lastPeekReads = c.readSerial();
  return FALSE;
}

void WaitMessage() {
  Task* task = currentTaskOrNull();
  if (!task) return;
  scheduler().block([task] { return taskHasWork(task); });
}

LRESULT DispatchMessage(const MSG* msg) {
  if (!msg || msg->hwnd == 0) return 0;
  Window* w = window(msg->hwnd);
  if (!w) return 0;
  if (msg->message == WM_TIMER && msg->lParam != 0) {
    auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
    proc(msg->hwnd, WM_TIMER, msg->wParam, msg->time);
    return 0;
  }
  return w->proc ? w->proc(msg->hwnd, msg->message, msg->wParam, msg->lParam) : 0;
}

BOOL InSendMessage() { return scheduler().inSendMessage() ? TRUE : FALSE; }

void ReplyMessage(LRESULT result) { scheduler().replyMessage(result); }

DWORD GetMessageTime() {
  Task* task = currentTaskOrNull();
  return task ? queueOf(task).last.time : 0;
}

DWORD GetMessagePos() {
  Task* task = currentTaskOrNull();
  if (!task) return 0;
  const POINT pt = queueOf(task).last.pt;
  return static_cast<DWORD>(MAKELONG(static_cast<WORD>(pt.x), static_cast<WORD>(pt.y)));
}

BOOL Yield() {
  scheduler().yield();
  return TRUE;
}

HTASK GetCurrentTask() { return scheduler().currentTaskHandle(); }

DWORD GetTickCount() { return static_cast<DWORD>(px::clock().read()); }

DWORD GetCurrentTime() { return GetTickCount(); }
