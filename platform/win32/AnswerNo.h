// While our request to the shell runs, a yes/no question that it raises on
// this thread is answered No on the user's behalf: the question is always
// whether to erase what cannot be recycled, and an unattended run must not
// wait on it.
#pragma once

// Starts answering No on the calling thread; false if that cannot be done.
bool StartAnsweringNo();

// Stops answering, and tells whether any question was answered.
bool StopAnsweringNo();
