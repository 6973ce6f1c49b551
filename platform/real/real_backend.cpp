// Placeholder until the real backend is written.
