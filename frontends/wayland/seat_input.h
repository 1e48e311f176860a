// The seat's keyboard, pointer and touch screen, as the front ends hear them:
// keys as keysyms with their modifiers (xkbcommon and the keymap the
// compositor sends), the pointer's position on a surface, buttons and touches.
//
//   SeatInput& input = display->input();
//   input.set_listener(&listener);
//   ... display->WaitForEvents(16): listener.KeyPressed({.keysym = XKB_KEY_x, ...}) ...
//
// A key still held when the keyboard comes to a surface was pressed for
// another window, so it is no key for this one, with one exception: a seat
// that had no keyboard when the program started (an on-screen keyboard or a
// remote desktop adds a virtual one as it types) learns of the first key
// only from the keyboard's first arrival, whose press came before this
// program had a keyboard to hear it, so there it counts, with the modifiers
// the compositor sends right after (Alt held with Enter is Alt+Enter).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

struct wl_keyboard;
struct wl_pointer;
struct wl_registry;
struct wl_seat;
struct wl_surface;
struct wl_touch;
struct xkb_context;
struct xkb_keymap;
struct xkb_state;

namespace kaleidoscope {

struct KeyPress {
  uint32_t keysym = 0;  // with the layout and Shift applied; XKB_KEY_NoSymbol for none
  bool shift = false;
  bool ctrl = false;
  bool alt = false;  // Alt (Mod1), not AltGr, which types characters
};

class InputListener {
 public:
  virtual ~InputListener() = default;
  virtual void KeyPressed(const KeyPress& key) = 0;
  // The pointer is on `surface` at (x, y) in its surface pixels: `entered` when it has
  // just come to it, else it moved there.
  virtual void PointerAt(wl_surface* surface, double x, double y, bool entered) = 0;
  // A button pressed, the wheel turned, or a finger put down.
  virtual void Clicked() = 0;
};

class SeatInput {
 public:
  SeatInput();
  ~SeatInput();
  SeatInput(const SeatInput&) = delete;
  SeatInput& operator=(const SeatInput&) = delete;

  // Binds the registry's wl_seat global (the first one; a second seat is left alone).
  void Bind(wl_registry* registry, uint32_t name, uint32_t version);
  // From now on a keyboard that the seat gains is new to the program (see above).
  void StartedUp() { started_up_ = true; }
  void set_listener(InputListener* listener) { listener_ = listener; }

  wl_pointer* pointer() const { return pointer_; }
  // The serial of the pointer's last arrival on a surface, for its cursor.
  uint32_t pointer_serial() const { return pointer_serial_; }

 private:
  struct Listeners;  // the protocol's callbacks, which reach back here

  void SetCapabilities(uint32_t capabilities);
  void TakeKeymap(uint32_t format, int fd, uint32_t size);
  void Key(uint32_t key);
  // The keys held at the keyboard's first arrival, as presses, once.
  void TakeHeldKeys();
  void ReleaseKeyboard();

  wl_seat* seat_ = nullptr;
  wl_keyboard* keyboard_ = nullptr;
  wl_pointer* pointer_ = nullptr;
  wl_touch* touch_ = nullptr;
  xkb_context* context_ = nullptr;
  xkb_keymap* keymap_ = nullptr;
  xkb_state* state_ = nullptr;
  InputListener* listener_ = nullptr;
  uint32_t pointer_serial_ = 0;
  bool started_up_ = false;
  // The keyboard came after start-up and has not yet been on a surface.
  bool keyboard_first_arrival_ = false;
  std::vector<uint32_t> held_at_arrival_;  // until the modifiers that follow the arrival
};

}  // namespace kaleidoscope
