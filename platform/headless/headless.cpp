// Placeholder until the headless backend is written.
