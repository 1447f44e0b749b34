// CRGuiBtnImgHost.h: what a row that holds picture buttons answers them: the sprite a button
// shows for a key (its pressed state or its command id, by button kind); negative = none.
#pragma once

class CRGuiBtnImgHost {
public:
    virtual ~CRGuiBtnImgHost() = default;
    virtual int GetBtnImage(int key) = 0;
};
