#pragma once
// The toolkit's click sound: "ButtonClick" through the game's sound player.
void __PlayClickSound();
