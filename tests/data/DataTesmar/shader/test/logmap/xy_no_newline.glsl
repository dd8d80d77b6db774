float fx = nope_x;
float fy = nope_y;