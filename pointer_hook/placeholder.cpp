// Placeholder until the button library is written.
