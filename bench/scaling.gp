# Time against the number of items, log-log; call with data and out set.
set terminal svg size 720,480 dynamic enhanced font "sans,12" background "white"
set output out
set logscale xy
set xlabel "items trashed in one call"
set ylabel "wall time (s), median"
set key top left
set grid
plot data using 1:2 with linespoints lw 2 title "binlo", \
     data using 1:3 with linespoints lw 2 dt 2 title "floor (minimal system calls)", \
     data using 1:4 with linespoints lw 2 title "gio trash", \
     data using 1:5 with linespoints lw 2 title "trash-put"
