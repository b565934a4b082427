// The verification flow; see door_main.h.
